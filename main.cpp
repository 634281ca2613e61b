/*
 * Starts the program by handing RunProgram the application object and two callbacks; its result
 * becomes the exit code.
 */
#include "app/program_application.h"
#include "app/startup.h"
#include "module_forms.h"

int main(int argc, char* argv[]) {
    TProgramApplication application(argc, argv);
    TStartupParts parts;
    parts.RegisterModuleForms = RegisterModuleForms;
    parts.CreateLongLivedWindows = CreateProgramWindows;
    return RunProgram(application, parts);
}
