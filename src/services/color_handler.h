#pragma once
// The input colours: for nine kinds of control the colour in use and its
// default, kept in the [Colors] section of the settings file, and the painting
// of a window's controls with them. The program owns one handler and passes it
// by reference; the Options dialog changes the colours in use.

#include <cstdint>
#include <string>

#include "project/fieldattributes.h"
#include "settings/ini_file_handler.h"

class QWidget;

namespace quella::forms {
class Container;
}

namespace quella {

class ColorHandler {
public:
    // The kinds, in the order the colours are read and written.
    enum Kind : int {
        LblDefault = 0,
        LblHelpCaptionText,
        Frame,
        SSCheck,
        SSOption,
        Check,
        Option,
        LblHelpCaptionBackground,
        TextText,
        KindCount
    };

    // `showDefaultColors` is the program-wide flag: true while the user last
    // asked for the default colours (and while nothing is stored yet).
    explicit ColorHandler(bool& showDefaultColors) : showDefaultColors_(showDefaultColors) {}

    // The start-up set-up: the accessor, the section "Colors", the defaults, and
    // the colours in use from the file.
    void SetUp(ProfileAccessorBase& settings);

    // The settings key of a kind ("TextColor" for the text-box colour).
    static const char* KeyOf(Kind kind);

    void SaveColorsToIni();
    void GetColorsFromIni();

    void setINIFileColorSection(const std::string& section) { section_ = section; }
    const std::string& INIFileColorSection() const { return section_; }
    ProfileAccessorBase* INIFileHandler() const { return settings_; }
    void setINIFileHandler(ProfileAccessorBase* settings) { settings_ = settings; }

    // The entry-field colours of the focus handlers follow the text-box colour.
    void setFieldColors(FieldColors* colors) { fieldColors_ = colors; }
    const FieldColors* fieldColors() const { return fieldColors_; }

    // Paints every control of the window (frames, labels, option buttons, check
    // boxes, text boxes, units selectors); other controls stay as they are. A
    // window whose client widget carries the property PaintsPlainWidgets (true)
    // has its plain widgets painted as well (SetWidgetColorsCLASS), so colours
    // applied to every loaded window reach them too.
    void SetFormColorsCLASS(forms::Container& argForm);
    static constexpr const char* PaintsPlainWidgets = "paintsPlainWidgets";
    // The same rules for a window laid out with plain widgets: group boxes as
    // frames, labels, option buttons, check boxes and line edits below `root`
    // (not those of a control, nor the edit box of a list). A widget whose
    // property KeepOwnColors is true keeps its colours, and so does all it holds.
    void SetWidgetColorsCLASS(QWidget& root) const;
    static constexpr const char* KeepOwnColors = "keepOwnColors";

    std::int32_t DefaultColor(Kind kind) const { return defaults_[kind]; }
    void setDefaultColor(Kind kind, std::int32_t color) { defaults_[kind] = color; }
    void setColor(Kind kind, std::int32_t color) { colors_[kind] = color; }

    std::int32_t DefaultColorTextText() const { return defaults_[TextText]; }
    std::int32_t DefaultColorLblHelpCaptionBackground() const { return defaults_[LblHelpCaptionBackground]; }
    std::int32_t DefaultColorFrame() const { return defaults_[Frame]; }
    std::int32_t DefaultColorlblDefault() const { return defaults_[LblDefault]; }
    std::int32_t DefaultColorLblHelpCaptionText() const { return defaults_[LblHelpCaptionText]; }
    std::int32_t DefaultColorOption() const { return defaults_[Option]; }
    std::int32_t DefaultColorSSCheck() const { return defaults_[SSCheck]; }
    std::int32_t DefaultColorCheck() const { return defaults_[Check]; }
    std::int32_t DefaultColorSSOption() const { return defaults_[SSOption]; }

    void setColorLblHelpCaptionBackground(std::int32_t c) { colors_[LblHelpCaptionBackground] = c; }
    void setColorFrame(std::int32_t c) { colors_[Frame] = c; }
    void setColorlblDefault(std::int32_t c) { colors_[LblDefault] = c; }
    void setColorLblHelpCaptionText(std::int32_t c) { colors_[LblHelpCaptionText] = c; }
    void setColorOption(std::int32_t c) { colors_[Option] = c; }
    void setColorCheck(std::int32_t c) { colors_[Check] = c; }
    void setColorSSCheck(std::int32_t c) { colors_[SSCheck] = c; }
    void setColorSSOption(std::int32_t c) { colors_[SSOption] = c; }
    void setColorTextText(std::int32_t c) { colors_[TextText] = c; }

    bool ShowDefaultColors() const { return showDefaultColors_; }
    void setShowDefaultColors(bool on) { showDefaultColors_ = on; }

    // The colours in use act only through painting and saving; the Options
    // dialog's samples are painted with them, tests read them here.
    std::int32_t ColorInUse(Kind kind) const { return colors_[kind]; }

private:
    bool& showDefaultColors_;
    std::string section_ = "Colors";
    ProfileAccessorBase* settings_ = nullptr;
    FieldColors* fieldColors_ = nullptr;
    std::int32_t colors_[KindCount] = {};
    std::int32_t defaults_[KindCount] = {};
};

}  // namespace quella
