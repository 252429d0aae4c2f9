#pragma once
// The texts of the main window's resources: menu captions by command id, and
// the string table (command prompts "status prompt\ntool tip" under the
// command's id, the control prompts of the COM parameter bar, the status bar
// indicators, the application title and the idle prompt).
//
// Both lookups return an empty string for an id that has no text.

#include <QString>

namespace ruvo {

// The caption of a command's menu item as the menu shows it ('&' mnemonic, a
// '\t' before the accelerator text).
QString MenuCaption(int id);

// String table entry `id`.
QString LoadResString(int id);

} // namespace ruvo
