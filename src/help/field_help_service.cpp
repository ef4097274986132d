/*
 * Answers each help request by choosing between two pop-ups. A request whose key is a list key
 * gets a list built from the help data, the project and the pipe library; any other key, or a list
 * that cannot be built, gets the text pop-up. Wording and widths are worked out again per request,
 * so a changed unit system or window width shows at the next one. The calculator opener and key
 * forwarding are handed on to the pop-ups by their setters.
 */
#include "help/field_help_service.h"

#include "platform/dialogs/dialog_service.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/records.h"
#include "services/wiring_report.h"

namespace quella::help {

namespace {

HelpDataFile ReadOrEmpty(const std::filesystem::path& path)
{
    auto f = ReadHelpDataFile(path.string());
    // An unreadable file becomes empty data, so the constructor succeeds and topic lookups simply
    // find nothing.
    return f ? std::move(*f) : HelpDataFile{};
}

}  // namespace

FieldHelpService::FieldHelpService(FieldHelpContext context, const std::filesystem::path& dataFolder)
    : FieldHelpService(std::move(context), TopicCatalogue(ReadOrEmpty(dataFolder / FieldHelpFileName)),
                       ReadOrEmpty(dataFolder / HelpListsFileName))
{}

// The pop-ups take the screen from ctx_, not from the parameter, which has been moved from by
// then; ctx_ must stay declared before them.
FieldHelpService::FieldHelpService(FieldHelpContext context, TopicCatalogue topics, HelpDataFile lists)
    : ctx_(std::move(context)),
      topics_(std::move(topics)),
      lists_(std::move(lists)),
      text_(ctx_.screen),
      list_(ctx_.screen)
{
    // Each pop-up tells what its service was not handed, for the check of the whole composition.
    const auto common = [this] {
        return UnsetOf({{bool(ctx_.mainWindowWidth), "mainWindowWidth"},
                        {bool(ctx_.pumpNames), "pumpNames"},
                        {bool(ctx_.convertUnit), "convertUnit"}});
    };
    // Runs at each opening, so it sees links set after construction by the two setters.
    text_.built = [this, common](forms::Form& f) {
        PublishUnsetLinks(f.widget(), UnsetOf(common(), {{bool(text_.forwardKeyDown), "forwardKeyDown"},
                                                         {bool(text_.forwardKeyUp), "forwardKeyUp"}}));
    };
    list_.built = [this, common](forms::Form& f) {
        PublishUnsetLinks(f.widget(), UnsetOf(common(), {{bool(list_.openCalculator), "openCalculator"},
                                                         {bool(list_.forwardKeyDown), "forwardKeyDown"},
                                                         {bool(list_.forwardKeyUp), "forwardKeyUp"}}));
    };
}

HelpWording FieldHelpService::Wording() const
{
    // The values follow the field order of HelpWording: hose, si, decimalChar.
    return {IsHoseDischarge(ctx_.project.SystemData.PrimaryTypeOfDischarge.str()), ctx_.state.UnitSystem != 0,
            ctx_.state.DecimalChar};
}

WidthClasses FieldHelpService::Widths() const
{
    // Without a width source, a main window of 9600 twips is assumed.
    return WidthClassesFor(ctx_.mainWindowWidth ? ctx_.mainWindowWidth() : 9600);
}

void FieldHelpService::SetCalculatorOpener(std::function<void(HelpCalculator, const HelpRequest&)> open)
{
    list_.openCalculator = std::move(open);
}

void FieldHelpService::SetKeyForwarding(std::function<bool(int&, int&)> down, std::function<bool(int&, int&)> up)
{
    // The list window takes the function and the text window copies it from there, so both hold
    // the same one.
    text_.forwardKeyDown = list_.forwardKeyDown = std::move(down);
    text_.forwardKeyUp = list_.forwardKeyUp = std::move(up);
}

void FieldHelpService::Request(const HelpRequest& request)
{
    const HelpWording wording = Wording();
    if (IsListKey(request.key)) {
        HelpListSources sources;
        sources.wording = wording;
        sources.library = &ctx_.library;
        sources.project = &ctx_.project;
        if (ctx_.pumpNames) sources.pumpNames = ctx_.pumpNames();
        sources.items = request.items;
        sources.toSi = UsToSi;
        if (request.reply) sources.shownUnit = request.reply->ShownUnit(request);
        sources.convert = ctx_.convertUnit;
        std::optional<HelpList> list = BuildHelpList(lists_, Widths(), request.key, request.text, request.materialText,
                                                     request.typeGroup, sources);
        if (list) {
            // The message comes before the list opens, while the list is still whole; the next
            // line moves it away.
            if (!list->message.empty()) ctx_.dialogs.msgBox(list->message, MsgButtons::OK, MessageIcon::None);
            list_.Open(request, std::move(*list), wording.decimalChar);
            return;
        }
    }
    text_.Open(request, topics_.Find(request.key, wording), Widths());
}

std::optional<int> FieldHelpService::PickPipeToCopy()
{
    HelpRequest r;
    r.key = "EEPipeLibraryCopyPipe";
    r.keepValue = true;
    Request(r);
    // Reading the pick here relies on the list being modal, as Open then returns after the choice.
    const HelpPick& pick = list_.LastPick();
    if (!pick.send) return std::nullopt;
    // The library number is read with "." whatever decimal character the program uses.
    const double n = TextToDouble(Trim(pick.value), ".");
    if (!PipeLibrary::IsMaterial(static_cast<int>(n))) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace quella::help
