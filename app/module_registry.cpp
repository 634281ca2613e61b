/*
 * Files form factories under the form name that a module number resolves to; the switcher later
 * fetches them by that name.
 */
#include "app/module_registry.h"

#include "data/exceptions.h"

void TModuleRegistry::Register(int module, Factory factory) {
    const TModuleInfo& info = ModuleInfo(module);
    if (!info.IsModule()) {
        throw EValdermok(QStringLiteral("%1 is not a module number").arg(module));
    }
    // Assignment replaces an earlier factory, so registering 53 after 52, which share a form,
    // leaves only the later one.
    factories_[info.FormName()] = std::move(factory);
}

bool TModuleRegistry::IsRegistered(int number) const {
    const QString form = ModuleFormName(number);
    return !form.isEmpty() && factories_.contains(form);
}

const TModuleRegistry::Factory* TModuleRegistry::FactoryOf(const QString& formName) const {
    const auto found = factories_.find(formName);
    // Points into the map's own entry, which stays put when other forms are registered.
    return found == factories_.end() ? nullptr : &found->second;
}
