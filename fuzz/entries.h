#pragma once
// Fuzzing entries, one for each reader of outside data. An entry takes any bytes; it must never
// crash, hang or allocate without bound, and it checks the reader's own promises, stopping the
// process with a message when one is broken. The fuzz build makes a libFuzzer program of each;
// the test build replays the checked-in corpus through all of them.

#include <cstddef>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace tavro::fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

struct NamedEntry {
    const char* name; // also the name of its corpus folder and dictionary
    Entry run;
};

// Every entry, in a fixed order.
const std::vector<NamedEntry>& Entries();

// Once per process, before the first input: an offscreen Qt application when there is none, a
// private machine folder and a recorder for message boxes.
void Initialise();

// The project file, loaded into a set in millimetre or inch state. A failed load keeps exactly
// the elements before the line it reports; a good load saves, loads and saves again unchanged.
void ProjectFileMm(const std::uint8_t* data, std::size_t size);
void ProjectFileInch(const std::uint8_t* data, std::size_t size);
// Bitmap files into 8-bit and 24-bit images: a refused file leaves the image as it was, a loaded
// one saves and loads back to the same pixels.
void Bitmap8(const std::uint8_t* data, std::size_t size);
void Bitmap24(const std::uint8_t* data, std::size_t size);
// "UI.sys": the flags before the first word other than 0 or 1 are set, the rest keep their values.
void OutputFlags(const std::uint8_t* data, std::size_t size);
// The text form of one class, chosen by the first byte: a failed Read leaves the object as it
// was, a good one writes a text that reads and writes back unchanged.
void TextForms(const std::uint8_t* data, std::size_t size);

// The SPC file: a refused file leaves the list as it was and names its line; a loaded one saves,
// loads and saves again unchanged.
void SpcFile(const std::uint8_t* data, std::size_t size);
// An INI file: any text reads without fault; the typed readers give a value that does not depend
// on the default, or the default for a malformed one; one key written reads back and leaves the
// others' values.
void IniFile(const std::uint8_t* data, std::size_t size);
// The scale compensation file: all or nothing; loaded tables are sorted and save, load and save
// again unchanged.
void ScaleTable(const std::uint8_t* data, std::size_t size);
// "TAVRO.cfg": the ticks before the first word other than 0 or 1 are set, the rest keep their
// values; what is read writes and reads back unchanged.
void UISettings(const std::uint8_t* data, std::size_t size);

// A DXF drawing: a damaged file keeps exactly the entities that the lines before its reported
// fault give; the entities read write a file that reads back without fault to the same entities.
void DxfDrawing(const std::uint8_t* data, std::size_t size);

// The calibration file (".clf"): a refused file changes nothing and is reported once; a loaded
// one writes, reads and writes again unchanged.
void CalibrationFile(const std::uint8_t* data, std::size_t size);
// "JoyStick.sys": every deflection of every axis is finite and within -1..1.
void JoystickCalibration(const std::uint8_t* data, std::size_t size);
// The joystick box's bytes: the frame count and the readings of each axis agree.
void JoystickFrames(const std::uint8_t* data, std::size_t size);
// "Bandor.sys": the motion board opens on any file (or names the zero multiplier); its saved
// parameters open it again and save unchanged.
void KestinParameters(const std::uint8_t* data, std::size_t size);
// The Galil controller's replies to one query, chosen by the first byte: integers are read
// strictly where the query needs one, and a failure is reported once.
void GalilReplies(const std::uint8_t* data, std::size_t size);
// The start-up routines on a "TAVROPAR.ini": any value gives a defined state, and a device that
// does not open is reported.
void StartUp(const std::uint8_t* data, std::size_t size);
// The engineer password file: all or nothing; a read file is its own text, writes and reads back
// unchanged, and never unlocks with an empty text.
void Passwords(const std::uint8_t* data, std::size_t size);
// "TAVRO.INI" as the main window reads it: every value within what the window can use, and what
// the close writes reads back the same at the next start.
void AppSettings(const std::uint8_t* data, std::size_t size);
// The companion link's lines: no line over the limit, none after the reader broke.
void CompanionLines(const std::uint8_t* data, std::size_t size);
// "Bandor.sys" as the motion board tool's parameter page reads it: any bytes give 72 entries, and
// the entries written one a line read back the same.
void BandorParameters(const std::uint8_t* data, std::size_t size);

// The part program file: a refused file leaves the program and names one of its lines; a read one
// writes, reads and writes again unchanged.
void ProgramFile(const std::uint8_t* data, std::size_t size);
// The running instance's reading of a second start's request: only the one request line is
// taken, anything else dropped, and a short text without a line end waits.
void InstanceRequest(const std::uint8_t* data, std::size_t size);
// The five DXF template files: any bytes are a template, read as they are; a missing one is the
// program's own, written into the folder; a drawing copies them around its entities.
void DxfTemplates(const std::uint8_t* data, std::size_t size);
// The settings read as text: the names the reports carry are printable UTF-8 (a printable one
// kept as typed), the about box opens a web address or nothing, the grabber code is the integer
// written or the default.
void SettingTexts(const std::uint8_t* data, std::size_t size);
// Utility's pages on a "TAVROPAR.ini": confirmed as shown, a page either refuses (file untouched)
// or writes values the main program takes, keeping every line but its own keys'.
void UtilityConfig(const std::uint8_t* data, std::size_t size);
// The board libraries (USB scale box, PCI counter card, motion card, chosen by the first byte)
// over a board whose every reply comes from the input: values read are finite, a failed read
// writes nothing.
void BoardReplies(const std::uint8_t* data, std::size_t size);
// The scene renderer under any view (centre, scale, rotation, blur, noise) of either scene: a
// refused view leaves the picture untouched, a drawn one writes only its pixels, with levels
// between the scene's own.
void SceneView(const std::uint8_t* data, std::size_t size);

// An object's text form as the project file writes it: classic locale, 12 significant digits.
template <class T> std::string TextFormOf(const T& object) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(12);
    object.Write(out);
    return out.str();
}

// The classes whose text forms TextForms reads, in the order of the first byte (modulo their count).
std::vector<std::string> TextFormClasses();

} // namespace tavro::fuzz
