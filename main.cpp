#include "app/startup.h"
#include "module_forms.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    TStartupParts parts;
    parts.RegisterModuleForms = RegisterModuleForms;
    parts.CreateLongLivedWindows = CreateProgramWindows;
    return RunProgram(application, parts);
}
