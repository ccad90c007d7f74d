#pragma once
// What the SPC window needs of the main window, which implements it: whether a command of its own
// is running (the SPC window's new and open commands wait for it to end) and the news that the
// window was closed (the main window unticks W_SPC).

class TSpcHost {
public:
    virtual bool Busy() const = 0;
    virtual void SpcWindowClosed() = 0;

protected:
    ~TSpcHost() = default;
};
