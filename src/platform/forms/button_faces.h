#pragma once
// The faces the layer draws itself for an image button without a picture of
// its own: a question mark (a field's help text) or a drop-down arrow (a help
// window with a list to pick from). Without one a flat image button shows
// nothing until the pointer is over it.

namespace quella::forms {

class ImageButton;

enum class ButtonFace { Help, List };

// Gives the button the face (greyed while the button is disabled).
void SetButtonFace(ImageButton& button, ButtonFace face);

}  // namespace quella::forms
