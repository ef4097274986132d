#pragma once
// Field help: a window asks for the help of one of its fields with a
// HelpRequest sent to the one HelpService; the answer (a value picked in a
// help list) comes back through the asking window's HelpReply, with the same
// request, so it reaches the record it was asked for whatever the window shows
// by then. The help windows implement the service; until they exist no window
// has one and the help buttons show disabled.
#include <string>
#include <vector>

namespace quella {

class HelpReply;

struct HelpRequest {
    std::string key;           // the topic key ("EEPipeDataSprinklerElevation")
    std::string text;          // the field's current text
    std::string materialText;  // the row's material (the diameter list)
    HelpReply* reply = nullptr;
    std::string boxName;  // the asking box ("txtBElevation") and its index
    int boxIndex = 0;
    int pipe = 0;            // the pipe record the row showed, 0 for none
    int side = 0;            // its end: 1 beginning, 2 end
    std::string nodeNumber;  // or the node (the node editor)
    int typeGroup = 0;
    bool density = false;
    bool keepValue = false;
    // A list the asking window built for the help list (the Global Edit current values).
    std::vector<std::string> items;
    // Where the help window goes: the box's screen rectangle, in pixels.
    int anchorLeft = 0, anchorTop = 0, anchorWidth = 0, anchorHeight = 0;
};

class HelpReply {
public:
    virtual ~HelpReply() = default;
    // A value picked for the request.
    virtual void ApplyHelpValue(const HelpRequest& request, const std::string& value) = 0;
    // A pick that carries a second text as well (the Copy Pump list: the pump
    // chosen and the new name typed); an asker that needs only one takes the first.
    virtual void ApplyHelpValues(const HelpRequest& request, const std::string& value, const std::string& second)
    {
        (void)second;
        ApplyHelpValue(request, value);
    }
    // The help window closed: the asking box takes the focus back.
    virtual void HelpClosed(const HelpRequest& request) = 0;
    // The unit the asking box shows now, for a calculator's result; empty: the
    // unit system's unit of the quantity.
    virtual std::string ShownUnit(const HelpRequest&) const { return {}; }
};

class HelpService {
public:
    virtual ~HelpService() = default;
    virtual void Request(const HelpRequest& request) = 0;
};

}  // namespace quella
