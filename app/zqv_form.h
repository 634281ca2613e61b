#pragma once

#include "app/module_form.h"
#include "platform/widgets/fill_panel.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>

// The base of the module forms and of several modal dialogs: they share
// one background (picture, fill style and tile mode chosen in the
// preferences and held by RegSettings) on their fill panels.
//
// A derived form overrides RefreshBackground: it calls the base and then
// ApplyBackgroundFill on each of its fill panels. It also calls
// RefreshBackground once at the end of its constructor, so that a form
// made after the background changed starts with the new one.
//
// As a module form it is never shown itself: the switcher moves its
// content panel into the main window. As a dialog it is shown modally. The
// enter and leave routines do nothing here; module forms override them.
class TzqvForm : public QDialog, public IModuleForm {
    Q_OBJECT
  public:
    explicit TzqvForm(QWidget* parent = nullptr);

    void ActivateModule() override {}
    void DeactivateModule() override {}
    // Empty in the base.
    void RefreshBackground() override {}

    // Gives Panel its own copy of the shared picture and the shared fill
    // style and tile mode (reads RegSettings now).
    static void ApplyBackgroundFill(widgets::FillPanel* Panel);

  protected:
    // What a module holding changes not yet saved asks when it is left
    // (CanLeaveModule): "Do you want to save the changes?" Yes runs Save
    // and stays when it refused (false: it told the user why), No runs
    // Drop, Cancel stays. True when the module may be left.
    static bool AskToSaveChanges(const std::function<bool()>& Save,
                                 const std::function<void()>& Drop);
};

// Re-applies the shared background on every TzqvForm that exists (docked
// module forms, kept forms and open dialogs alike), under the hourglass.
// Called after the user saved a new background; forms made later pick it
// up themselves.
void RefreshOpenFormBackgrounds();

// The stored settings as the fill panel takes them: "Fill Style" 3 is a
// picture, anything else none; "Tile Mode" 0 none, 1 centre, 2 stretch,
// 3 tile, anything else none.
widgets::FillPanel::FillStyle BackgroundFillStyle(std::uint8_t FillStyle);
widgets::FillPanel::TileMode BackgroundTileMode(std::uint8_t TileMode);

// The shared picture decoded from RegSettings().BackgroundImage (the
// picture file's bytes); a null image when there is none or it cannot be
// read.
QImage BackgroundPicture();
