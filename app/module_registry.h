#pragma once

#include "app/module_form.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>

class TModuleSwitcher;

// Where each module form makes itself known to the switcher. The program
// registers every form once at start-up, one line each:
//
//     registry.Register<TfrmReceive>(6);
//
// The form is built by the switcher when its module is entered (or, for a
// report view, when the designer asks for its report). A form class may
// take the switcher in its constructor (to reach the main window and
// ShowModule) or nothing. A form that serves several modules (52 and 53)
// is registered under any one of them.
class TModuleRegistry {
  public:
    // Builds a module form: a top-level QWidget that implements
    // IModuleForm and holds its content panel.
    using Factory = std::function<std::unique_ptr<QWidget>(TModuleSwitcher& switcher)>;

    // Raises EValdermok when `module` is not a module of the table.
    void Register(int module, Factory factory);

    template <class Form>
    void Register(int module) {
        static_assert(std::is_base_of_v<QWidget, Form> && std::is_base_of_v<IModuleForm, Form>,
                      "a module form is a QWidget that implements IModuleForm");
        Register(module, [](TModuleSwitcher& switcher) -> std::unique_ptr<QWidget> {
            if constexpr (std::is_constructible_v<Form, TModuleSwitcher&>) {
                return std::make_unique<Form>(switcher);
            } else {
                (void)switcher;
                return std::make_unique<Form>();
            }
        });
    }

    // Whether the form of a module or designer code can be built.
    bool IsRegistered(int number) const;
    // The factory of a form class, or nullptr.
    const Factory* FactoryOf(const QString& formName) const;

  private:
    // By form class, so that the modules sharing a form share its entry.
    std::map<QString, Factory> factories_;
};
