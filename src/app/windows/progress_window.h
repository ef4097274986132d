#pragma once
// The progress window: one small modeless window shared by the calculation,
// the drawing import and the older-format conversion. It only shows what its
// user tells it; Cancel sets CalculationCancelled and nothing else.

#include "engine/interfaces.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "project/records.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quella {

class ColorHandler;

class ProgressWindow final : public ProgressWindowLink {
public:
    // keyOfferer: the main window's toolbar, offered every key first.
    ProgressWindow(forms::Screen& screen, ProgramState& state, std::function<bool(int, int)> keyOfferer);
    ~ProgressWindow() override;

    // Top and height (twips) of the live iteration display while it is open.
    void SetLiveDisplayBounds(std::function<std::optional<std::pair<double, double>>()> f)
    {
        liveDisplay_ = std::move(f);
    }
    // The input colours it paints with as it loads.
    void SetColors(ColorHandler* colors) { colors_ = colors; }

    // ProgressWindowLink. Setting anything loads the window, hidden, when it is not loaded.
    bool IsOpen() const override;
    void Show() override;
    void Close() override;
    std::string Title() const override;
    void SetTitle(const std::string& title) override;
    void SetStatus(const std::string& text) override;
    void SetValue(float value) override;
    void BringToFront() override;
    void SetLabelsVisible(bool visible) override;
    bool CancelPressed() const override { return state_.CalculationCancelled == 1; }

    // The rest of what its users do with it.
    void SetCancelVisible(bool visible);
    void SendToBack();
    void SetFocus();
    void Refresh();
    void SetPercentText(const std::string& text);  // Label2
    void SetStageText(const std::string& text);    // Label1

    // What it shows, for the tests.
    std::string StatusText() const;
    double Value() const;
    bool CancelVisible() const;
    bool Visible() const;
    forms::Form* form() const { return form_.get(); }
    void ClickCancel();

private:
    forms::Form& Ensure();

    forms::Screen& screen_;
    ProgramState& state_;
    std::function<bool(int, int)> keyOfferer_;
    ColorHandler* colors_ = nullptr;
    std::function<std::optional<std::pair<double, double>>()> liveDisplay_;
    std::unique_ptr<forms::Form> form_;
    forms::Label* lblStatus_ = nullptr;
    forms::ProgressBar* bar_ = nullptr;
    forms::Label* label1_ = nullptr;
    forms::Label* label2_ = nullptr;
    forms::CommandButton* cmdCancel_ = nullptr;
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

}  // namespace quella
