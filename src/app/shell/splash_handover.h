#pragma once
// When the splash hands over to the main window: once its load has finished
// and the timer, a click or a key asked for it, and only once.

namespace quella {

class SplashHandOver {
public:
    // The splash's load has finished. True when a request came during the load
    // and the hand-over must run now; false means: start the timer.
    bool LoadFinished()
    {
        readyToHandOver_ = true;
        return handOverRequested_ && Request();
    }
    // The timer, a click or a key. True exactly once: the caller shows the main window.
    bool Request()
    {
        handOverRequested_ = true;
        if (!readyToHandOver_) return false;
        readyToHandOver_ = false;
        return true;
    }
    bool ReadyToHandOver() const { return readyToHandOver_; }
    bool HandOverRequested() const { return handOverRequested_; }

private:
    bool readyToHandOver_ = false;
    bool handOverRequested_ = false;
};

}  // namespace quella
