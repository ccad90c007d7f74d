/*
 * Keeps a process-wide registry of serial endpoints and plays the three boxes behind them on
 * pseudo-terminals. A terminal that opens enters its slave path in the registry, where callers
 * look it up by port name along with its DSR and CTS. A thread then runs Pump about once a
 * millisecond: it copies the pedal and joystick state out of the machine, sets the lines, writes
 * the joystick frames that have come due and reads the LED port, whose packets become segment
 * levels in the machine. One mutex guards the registry, another the pump's state, and a third the
 * stop flag.
 */
#include "serialboxes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace tavro::sim {

namespace ports {

namespace {
struct Endpoint {
    std::string path;
    PortLines lines;
    bool led = false;
};
// The functions below hold the mutex for as long as they touch the map and return copies, so a
// caller keeps nothing that points into it.
struct Table {
    std::mutex mutex;
    std::map<std::string, Endpoint> endpoints;
};
Table& TheTable() {
    static Table* table = new Table; // boxes may close after other statics are gone
    return *table;
}
// Makes "com2" and "COM2" the same entry. The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string Key(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}
} // namespace

void Publish(const std::string& name, const std::string& path) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Replaces the whole entry, so a port published again starts with both lines off and without
    // the LED mark; SetLines and MarkLedController have to come after this.
    t.endpoints[Key(name)] = {path, {}};
}

void Unpublish(const std::string& name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.endpoints.erase(Key(name));
}

std::optional<std::string> PathOf(const std::string& name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.endpoints.find(Key(name));
    if (it == t.endpoints.end()) return std::nullopt;
    return it->second.path;
}

void SetLines(const std::string& name, PortLines lines) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.endpoints.find(Key(name));
    // A name that is not published is ignored, which lets Pump set the lines of a terminal that
    // failed to open.
    if (it != t.endpoints.end()) it->second.lines = lines;
}

std::optional<PortLines> Lines(const std::string& name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.endpoints.find(Key(name));
    if (it == t.endpoints.end()) return std::nullopt;
    return it->second.lines;
}

std::vector<std::string> Names() {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    std::vector<std::string> names;
    for (const auto& [name, endpoint] : t.endpoints)
        names.push_back(name);
    return names;
}

bool IsLedController(const std::string& name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.endpoints.find(Key(name));
    return it != t.endpoints.end() && it->second.led;
}

void MarkLedController(const std::string& name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.endpoints.find(Key(name));
    if (it != t.endpoints.end()) it->second.led = true;
}

} // namespace ports

LedPacket MakeLedPacket(std::uint8_t mask, const std::array<std::uint8_t, 5>& levels) {
    LedPacket packet{kLedPacketStart, mask, levels[0], levels[1], levels[2], levels[3], levels[4], 0};
    unsigned sum = 0;
    // Sums the seven bytes before the checksum and keeps the low byte: mask 0x01 with levels 255,
    // 0, 0, 0, 0 gives 165 + 1 + 255 = 421, stored as 421 - 256 = 165.
    for (std::size_t i = 0; i + 1 < packet.size(); ++i)
        sum += packet[i];
    packet.back() = static_cast<std::uint8_t>(sum);
    return packet;
}

namespace {

// Gathers the controller's packets from its byte stream; bytes before a start byte and packets
// with a wrong checksum are dropped.
class LedDecoder {
public:
    template <class Apply> void Feed(const std::uint8_t* data, std::size_t size, Apply apply) {
        for (std::size_t i = 0; i < size; ++i) {
            // The start byte is looked for only between packets; inside one, 0xA5 is an ordinary
            // level or checksum. The fill count outlives the call, so a packet may arrive split
            // over several reads.
            if (filled_ == 0 && data[i] != kLedPacketStart) continue;
            packet_[filled_++] = data[i];
            if (filled_ < packet_.size()) continue;
            filled_ = 0;
            const std::array<std::uint8_t, 5> levels{packet_[2], packet_[3], packet_[4], packet_[5], packet_[6]};
            if (MakeLedPacket(packet_[1], levels) == packet_) apply(packet_[1], levels);
        }
    }

private:
    LedPacket packet_{};
    std::size_t filled_ = 0;
};

} // namespace

// Maps -1 to 1, 0 to 128 and 1 to 255; 0.5 gives 191.5, which rounds to 192. Values outside the
// range are clamped, and NaN or an infinity counts as rest.
std::uint8_t JoystickByte(double deflection) {
    const double d = std::isfinite(deflection) ? std::clamp(deflection, -1.0, 1.0) : 0.0;
    return static_cast<std::uint8_t>(std::lround(128 + 127 * d));
}

namespace {

// One pseudo-terminal: the box holds the master and one raw slave descriptor, so the terminal
// keeps working while the program has no descriptor of its own open.
struct Terminal {
    std::string name;
    int master = -1;
    int slave = -1;

    bool Open(const std::string& port) {
        name = port;
        // Non-blocking, because Pump reads until nothing is left and writes whether or not there
        // is room; a blocking call would hold up the box thread.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0) return false;
        if (grantpt(master) != 0 || unlockpt(master) != 0) return Close(), false;
        const char* path = ptsname(master);
        if (!path) return Close(), false;
        // ptsname may return a static buffer that a later call overwrites, so the path is copied
        // at once.
        const std::string slavePath = path;
        slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (slave < 0) return Close(), false;
        termios raw{};
        if (tcgetattr(slave, &raw) == 0) {
            // Raw mode turns off echo and the translation of line ends and control characters,
            // which would alter the binary packets and frames.
            cfmakeraw(&raw);
            cfsetispeed(&raw, B9600);
            cfsetospeed(&raw, B9600);
            tcsetattr(slave, TCSANOW, &raw);
        }
        ports::Publish(port, slavePath);
        return true;
    }
    void Close() {
        // The name leaves the registry before the descriptors close, so a lookup does not hand out
        // the path of a closed terminal. A second Close finds master at -1 and does nothing.
        if (master >= 0 && !name.empty()) ports::Unpublish(name);
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
        master = slave = -1;
    }
};

constexpr double kBytesPerSecond = 960; // 9600 baud, 8N1

} // namespace

struct SerialBoxes::Impl {
    Machine& machine;
    Terminal led, pedal, joystick;
    std::mutex mutex; // the receiver and the pump's own state
    LedDecoder ledDecoder;
    std::function<void(const std::uint8_t*, std::size_t)> receiver;
    // The stream's position: framesSent counts from streamStartUs, which is in the machine's time,
    // and both start afresh when power returns.
    bool streaming = false;
    std::int64_t streamStartUs = 0;
    std::int64_t framesSent = 0;
    bool nextHeaderF0 = true;
    std::mutex stopMutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;

    explicit Impl(Machine& m) : machine(m) {}
};

SerialBoxes::SerialBoxes(Machine& machine) : impl_(std::make_unique<Impl>(machine)) {
    const MachineSettings& s = machine.Settings();
    // The mark needs the entry that a successful Open has just published.
    if (impl_->led.Open(s.ledPort)) ports::MarkLedController(s.ledPort);
    impl_->pedal.Open(s.pedalPort);
    impl_->joystick.Open(s.joystickPort);
    // A first pass before the thread starts, so the lines are already set when the constructor
    // returns.
    Pump();
    impl_->thread = std::thread([this] {
        std::unique_lock lock(impl_->stopMutex);
        while (!impl_->stop) {
            impl_->wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return impl_->stop; });
            if (impl_->stop) break;
            // The stop mutex is not held during a pass, so the destructor can set the flag at once
            // and waits only in join.
            lock.unlock();
            Pump();
            lock.lock();
        }
    });
}

SerialBoxes::~SerialBoxes() {
    {
        std::lock_guard lock(impl_->stopMutex);
        impl_->stop = true;
    }
    impl_->wake.notify_all();
    // The thread must have ended before the terminals close, or a pass could use a descriptor that
    // is gone.
    impl_->thread.join();
    impl_->led.Close();
    impl_->pedal.Close();
    impl_->joystick.Close();
}

void SerialBoxes::SetLedReceiver(std::function<void(const std::uint8_t*, std::size_t)> receiver) {
    std::lock_guard lock(impl_->mutex);
    impl_->receiver = std::move(receiver);
}

void SerialBoxes::Pump() {
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    bool pedalDown = false, powered = false;
    std::array<double, 3> deflection{};
    std::int64_t now = 0;
    // The state is copied out in one call, so the lines and frames of this pass come from the same
    // moment.
    d.machine.Access([&](MachineState& s) {
        pedalDown = s.pedal.down;
        powered = s.joystickPowered;
        deflection = s.joystick;
        now = s.nowUs;
    });
    // The pedal closes DSR; the joystick box shows its power on CTS and DSR; the LED controller
    // is always ready.
    ports::SetLines(d.pedal.name, {pedalDown, true});
    ports::SetLines(d.joystick.name, {powered, powered});
    ports::SetLines(d.led.name, {true, true});

    if (d.joystick.master >= 0) {
        if (!powered) {
            d.streaming = false;
        } else {
            if (!d.streaming) {
                d.streaming = true;
                d.streamStartUs = now;
                d.framesSent = 0;
            }
            // Frames due since the stream began: 960 bytes a second in frames of four make 240 a
            // second, so 1,000,000 us give 240 and the first falls due after about 4167 us.
            // Counting from the start keeps rounding from adding up over the passes.
            const auto due = static_cast<std::int64_t>((now - d.streamStartUs) * kBytesPerSecond / 4e6);
            const std::uint8_t x = JoystickByte(deflection[0]), y = JoystickByte(deflection[1]),
                               z = JoystickByte(deflection[2]);
            // Sends what has come due since the last pass. A dropped frame is counted too, so a
            // reader that comes late gets no burst of old frames.
            for (; d.framesSent < due; ++d.framesSent) {
                const std::uint8_t frame[4] = {static_cast<std::uint8_t>(d.nextHeaderF0 ? 0xF0 : 0x0F), x, y,
                                               z};
                d.nextHeaderF0 = !d.nextHeaderF0;
                // A full terminal (nobody reading) drops the frame, as a line would.
                if (::write(d.joystick.master, frame, sizeof frame) != static_cast<ssize_t>(sizeof frame))
                    continue;
            }
        }
    }
    if (d.led.master >= 0) {
        std::uint8_t buffer[256];
        for (;;) {
            const ssize_t n = ::read(d.led.master, buffer, sizeof buffer);
            // With nothing left to read, the non-blocking read returns -1, which ends the loop.
            if (n <= 0) break;
            d.ledDecoder.Feed(buffer, static_cast<std::size_t>(n),
                              [&](std::uint8_t mask, const std::array<std::uint8_t, 5>& levels) {
                                  // Bit 0 stands for segment 0: mask 0x05 sets segments 0 and 2
                                  // and leaves the rest. Bits 5 to 7 have no effect.
                                  for (int segment = 0; segment < 5; ++segment)
                                      if (mask & (1u << segment)) d.machine.SetLed(segment, levels[segment]);
                              });
            // The receiver gets the raw bytes, including those the decoder drops. It runs with the
            // mutex held, so it must not call SetLedReceiver or Pump.
            if (d.receiver) d.receiver(buffer, static_cast<std::size_t>(n));
        }
    }
}

} // namespace tavro::sim
