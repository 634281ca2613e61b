#pragma once

class TfrmMain;

// The program's module forms from the libraries above the shell (master/,
// stock/, trade/, reports/, analysis/): each registers with one line,
//
//     frmMain.Registry().Register<TfrmReceive>(6);
//
// and its commands in the main window are enabled from then on. The
// shell's own forms (the information pane, 13) register themselves.
void RegisterModuleForms(TfrmMain& frmMain);

// The long-lived windows made after the data modules at start-up: the pick
// lists frmLookup and frmLookupMemo and the report host frmReport
// (frmMain.SetReportHost), together with the windows the main window
// reaches through its seams (SetQuickEntryDialog,
// SetReportDesignerWindow).
void CreateProgramWindows(TfrmMain& frmMain);
