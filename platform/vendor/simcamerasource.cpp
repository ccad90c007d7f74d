/*
 * Builds the fallback picture source, a camera on the process's simulated machine.
 */
#include "simcamerasource.h"

namespace tavro::vendor {

std::shared_ptr<PictureSource> MakeDefaultPictureSource() {
    return std::make_shared<SimCameraSource>(sim::TheMachine());
}

} // namespace tavro::vendor
