/*
 * Saves the live picture as a bitmap or JPEG, and loads a bitmap into the same image control. Both
 * commands reach the control, the colour buffer and the menu check through TPictureHost and keep
 * no picture themselves. A capture stops the camera, grabs a frame, asks for a name, stamps the
 * label and picks the writer by extension. A load goes through the colour buffer, which is then
 * drawn on the control.
 */
#include "picturecommands.h"

#include "canvas.h"
#include "drawing.h"
#include "filechoice.h"
#include "filecommands.h"
#include "files.h"
#include "hourglass.h"
#include "image.h"
#include "kdmessage.h"
#include "kzimage.h"
#include "services.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

constexpr const char* kSaveFilter = "Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg";
constexpr const char* kOpenFilter = "Bitmaps (*.bmp)|*.bmp";
constexpr int kJpegQuality = 90;

// The label's box filled yellow with its text at its top-left, the brush colour kept.
void StampLabel(TCanvas& canvas, const TPictureHost::TLabel& label) {
    const TColor brush = canvas.Brush.Color;
    canvas.Brush.Color = clYellow;
    canvas.FillRect({label.Left, label.Top, label.Left + label.Width, label.Top + label.Height});
    canvas.TextOut(label.Left, label.Top, label.Text);
    canvas.Brush.Color = brush;
}

} // namespace

bool SaveJpeg(const QImage& picture, const std::filesystem::path& fileName, int quality, std::string* error) {
    if (picture.isNull()) {
        if (error) *error = "the picture is empty";
        return false;
    }
    // Three bytes a pixel in red, green, blue order, which is what input_components and
    // in_color_space announce below; the three settings must change together.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    // The library's default handler ends the process; the sizes and settings below are all valid
    // for a picture that exists, so its errors cannot arise here.
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the memory and stores its address and length in buffer and size, which
    // are final only after jpeg_finish_compress. The caller owns it, hence the std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Fetched row by row because QImage pads rows to four bytes: 5 pixels take 15 bytes but
        // occupy 16. The library advances next_scanline itself, which ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return tavro::WriteFileAtomically(fileName, bytes, error);
}

bool TPictureCommands::P_CaptureClick() {
    // Stopped before the grab so that the live loop does not replace the frame being saved. It
    // stays stopped on every path out of here, Cancel included.
    host_.SetCameraLive(false);
    host_.GrabAndShowFrame();
    if (!host_.HasFrameGrabber()) return false;
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Save, kSaveFilter);
    if (!chosen) return false;
    const THourglass hourglass;
    std::string name = *chosen;
    // "shot" becomes "shot.bmp", while "shot.png" keeps its extension and ends in the silent
    // return below.
    if (ExtensionOf(name).empty()) name += ".bmp";
    TImage& image = host_.RawImage();
    // Stamped before Picture() is read, so that the saved file carries the label.
    if (host_.ShowMagnification()) StampLabel(*image.Canvas(), host_.MagnificationLabel());
    const std::string extension = ExtensionOf(name);
    bool written = false;
    std::string error;
    if (extension == ".bmp" || extension == ".BMP") {
        written = SaveBmp(image.Picture(), name);
        if (!written) error = "the bitmap could not be written";
    } else if (extension == ".jpg" || extension == ".JPG") {
        written = SaveJpeg(image.Picture(), name, kJpegQuality, &error);
    } else {
        return false;
    }
    if (!written)
        tavro::MessageBox("The picture could not be saved to " + name + " (" + error + ").", MessageTable().Caption,
                          tavro::MsgButtons::Ok);
    return written;
}

bool TPictureCommands::LoadBmpClick() {
    TImage& image = host_.RawImage();
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Open, kOpenFilter);
    if (!chosen) {
        // Cancel has an effect here: it ends the display of a loaded bitmap.
        FillCanvasBox(&image, image.Width(), image.Height(), clBlack);
        host_.SetLoadBmpChecked(false);
        host_.Refresh();
        return false;
    }
    KzImageC24& buffer = host_.ColourImage();
    // A refused file leaves the buffer as it was: the picture shown and the check stay too.
    if (!buffer.LoadBmp(*chosen)) {
        tavro::MessageBox("The picture " + *chosen + " could not be loaded: it is not a 24-bit bitmap, or it is "
                                                     "damaged or too large.",
                          MessageTable().Caption, tavro::MsgButtons::Ok);
        return false;
    }
    buffer.Draw(image.Canvas(), 0, 0, 1.0f, 1.0f);
    host_.SetLoadBmpChecked(true);
    host_.Refresh();
    return true;
}
