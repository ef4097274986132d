#pragma once
// The help pictures of the calculation window: the topic each asks for, whether
// its help window offers a list of values that comes back into a box, and the
// control the help window is placed under.
#include <string>
#include <vector>

namespace quella::calc {

struct HelpPicture {
    const char* picture;   // control (array) name
    bool array;            // one per type group (index 0..10)
    const char* topicKey;
    bool listWindow;       // a list of standard values; its choice comes back
    const char* anchor;    // the control the help window goes under ("" for the picture itself)
};

const std::vector<HelpPicture>& HelpPictures();

// What a click on a help picture asks of the field help.
struct CalculationHelpRequest {
    std::string topicKey;
    int typeGroup = -1;          // the type-group pictures only
    bool densityForCalculation = false;  // the density topic's value returns here
    bool listWindow = false;
    std::string anchorBox;       // control name; with typeGroup its index
};

}  // namespace quella::calc
