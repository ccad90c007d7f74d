#pragma once
// The operator's choice of a colour reaches the core through this service, so the windows that
// ask for one run unchanged under a script in tests.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tavro {

// Colours as the original platform holds them: 0x00BBGGRR. Nothing when the operator cancelled.
using ColourChoiceHandler = std::function<std::optional<std::uint32_t>(std::uint32_t initial)>;

// A Qt colour dialog by default (nothing without a widget application).
std::optional<std::uint32_t> ChooseColour(std::uint32_t initial);
// Installs a handler; returns the previous one. An empty handler restores the default.
ColourChoiceHandler SetColourChoiceHandler(ColourChoiceHandler handler);

// Records colour choices while alive; answers from a script, then cancels.
class ColourChoiceRecorder {
public:
    ColourChoiceRecorder();
    ~ColourChoiceRecorder();
    ColourChoiceRecorder(const ColourChoiceRecorder&) = delete;
    ColourChoiceRecorder& operator=(const ColourChoiceRecorder&) = delete;

    void Answer(std::uint32_t colour) { answers_.emplace_back(colour); }
    void Cancel() { answers_.emplace_back(std::nullopt); }
    // The initial colour of each call.
    const std::vector<std::uint32_t>& Calls() const { return calls_; }

private:
    std::vector<std::uint32_t> calls_;
    std::deque<std::optional<std::uint32_t>> answers_;
    ColourChoiceHandler previous_;
};

} // namespace tavro
