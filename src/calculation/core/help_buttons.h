#pragma once
// The help pictures of the calculation window: the topic each asks for, whether
// its help window offers a list of values that comes back into a box, and the
// control the help window is placed under.
#include <string>
#include <vector>

namespace quella::calc {

struct HelpPicture {
    const char* picture;  // control (array) name
    bool array;           // one per type group (index 0..10)
    const char* topicKey;
    bool listWindow;     // a list of standard values; its choice comes back
    const char* anchor;  // the control the help window goes under ("" for the picture itself)
};

const std::vector<HelpPicture>& HelpPictures();

}  // namespace quella::calc
