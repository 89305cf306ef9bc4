// Dialog layouts (the .ui files of resources/dialogs) give every position and
// size in dialog units, so a dialog keeps its proportions in any font: one
// unit is a quarter of the font's average character width across and an
// eighth of its height down. A control's object name carries its control id
// ("control_1041"), so code and tests find it by id. Window thread only.
#pragma once

class QDialog;
class QFont;
class QLabel;

namespace tarnwick {

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct DialogBaseUnits {
    int horizontal;
    int vertical;
};

// dialog_layout.cpp
DialogBaseUnits dialog_base_units(const QFont& font);
// Turns the layout's dialog units (the dialog's size and the geometry of its
// direct children) into pixels of the dialog's font, each control at least
// as tall as its style draws it; the size is then fixed, with a modal dialog
// frame (caption and close button, no resizing).
void apply_dialog_layout(QDialog& dialog);
// Shows the program's icon, 32 x 32 pixels, at the label's top-left corner.
void show_program_icon(QLabel& label);

}  // namespace tarnwick
