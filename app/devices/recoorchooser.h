#pragma once
// The relative-coordinate dialog as the readout panel asks it: false when the operator cancelled,
// else the chosen item (0: the current coordinate becomes 0, 1: it becomes half). The dialog
// (app/dialogs) implements it; the readout panel (app/commands) holds one.

class TReCoorChooser {
public:
    virtual ~TReCoorChooser() = default;
    virtual bool Choose(int language, int* item) = 0;
};
