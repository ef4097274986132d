#pragma once
// How the project layer tells the user something: one modal message box with an
// OK button. The windows implement it over their message box service; tests
// record the messages; a headless run uses the quiet sink.
#include <string>
#include <string_view>

namespace quella {

// The icon of a message box, for every layer that shows one. The values are the
// ones a message box request combines with its button set.
enum class MessageIcon : int {
    None = 0,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
};

struct UserMessage {
    std::string text;
    std::string title;  // empty: the program title
    MessageIcon icon = MessageIcon::None;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the message and returns once the user dismissed it.
    virtual void Show(const UserMessage& message) = 0;
};

class QuietMessageSink final : public MessageSink {
public:
    void Show(const UserMessage&) override {}
};

}  // namespace quella
