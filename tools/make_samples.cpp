// make_samples: writes two sample captures of Skarna-1 passes into a directory.
//
//   make_samples <directory>
//
// skarna-pass.kss  a KISS capture of an evening pass of about 15 minutes, as
//                  gr-satellites writes it: a time frame before every frame.
// satnogs-pass.csv a SatNOGS export of a morning pass three days later.
//
// The frames come from a small simulation of the spacecraft, so that charts of
// the samples look like telemetry: a circular sun-synchronous orbit at 500 km,
// the Earth's shadow, a slowly tumbling body seeing the Sun on its panels and a
// dipole field in its magnetometers, and temperatures and battery voltage that
// drift with sunlight. Each value is encoded as the inverse of the conversion
// the ground software applies, so the decoded numbers are the simulated ones.
// The random numbers come from a fixed seed and a generator written out here,
// so every run writes the same bytes.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SplitMix64.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180;
// The ground software turns latitude and longitude into degrees with this value.
constexpr double GROUND_PI = 3.141592654;
constexpr double EARTH_RADIUS = 6371000.0;         // m
constexpr double EARTH_MU = 3.986004418e14;        // m^3/s^2
constexpr double EARTH_ROTATION = 7.2921159e-5;    // rad/s
constexpr double ALTITUDE = 500000.0;              // m
constexpr double INCLINATION = 97.4 * DEG;
constexpr double SURFACE_FIELD = 30.0;             // uT at the magnetic equator
constexpr int FRAME_SIZE = 272;

// ---------------------------------------------------------------------------
// Numbers

// The generator's numbers, in the shapes this tool draws them.
class Random : public SplitMix64 {
public:
    using SplitMix64::SplitMix64;

    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    bool chance(double p) { return uniform() < p; }
    // Box-Muller, one value per call.
    double normal(double sigma = 1.0) {
        const double u1 = std::max(uniform(), 1e-300);
        const double u2 = uniform();
        return sigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * PI * u2);
    }
};

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Vec3 a) { return std::sqrt(dot(a, a)); }

// A rotation from body to inertial axes.
struct Quaternion {
    double w = 1, x = 0, y = 0, z = 0;

    static Quaternion fromAxisAngle(Vec3 axis, double angle) {
        const double length = norm(axis);
        if (length == 0) return {};
        const double s = std::sin(angle / 2) / length;
        return {std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
    }
    Quaternion operator*(const Quaternion& b) const {
        return {w * b.w - x * b.x - y * b.y - z * b.z, w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y - x * b.z + y * b.w + z * b.x, w * b.z + x * b.y - y * b.x + z * b.w};
    }
    Quaternion conjugate() const { return {w, -x, -y, -z}; }
    Quaternion normalized() const {
        const double n = std::sqrt(w * w + x * x + y * y + z * z);
        return {w / n, x / n, y / n, z / n};
    }
    Vec3 rotate(Vec3 v) const {
        const Quaternion r = *this * Quaternion{0, v.x, v.y, v.z} * conjugate();
        return {r.x, r.y, r.z};
    }
};

long rounded(double value) { return std::lround(value); }

// The raw count that a conversion "raw x scale" turns into the value, kept in
// the range of its field.
long rawOf(double value, double scale, long lowest, long highest) {
    return std::clamp(rounded(value / scale), lowest, highest);
}

// ---------------------------------------------------------------------------
// Calendar (proleptic Gregorian, UTC)

std::int64_t daysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = static_cast<int>(year - era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    int year, month, day, hour, minute, second, millis;
};

Civil civilOf(std::int64_t unixMillis) {
    const std::int64_t days = unixMillis / 86400000;
    const std::int64_t msOfDay = unixMillis % 86400000;
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const int dayOfEra = static_cast<int>(z - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int mp = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    const int year = static_cast<int>(yearOfEra + era * 400) + (month <= 2);
    return {year,
            month,
            day,
            static_cast<int>(msOfDay / 3600000),
            static_cast<int>(msOfDay / 60000 % 60),
            static_cast<int>(msOfDay / 1000 % 60),
            static_cast<int>(msOfDay % 1000)};
}

std::int64_t unixMillis(int year, int month, int day, int hour, int minute, int second, int millis) {
    return ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000 + second * 1000 + millis;
}

std::string secondsText(const Civil& c) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return text;
}

// ---------------------------------------------------------------------------
// Frames

// A telemetry frame addressed as the ground software numbers it: frame byte k
// at position k + 1, positions 1 to 272. Bytes past 272 are not transmitted.
class Frame {
public:
    void byte(int position, long value) {
        if (position >= 1 && position <= FRAME_SIZE) bytes_[static_cast<std::size_t>(position - 1)] = static_cast<std::uint8_t>(value & 0xFF);
    }
    void u16(int position, long value) {
        byte(position, value);
        byte(position + 1, value >> 8);
    }
    void s16(int position, long value) { u16(position, std::clamp(value, -32768L, 32767L) & 0xFFFF); }
    void u32(int position, std::uint32_t value) {
        for (int k = 0; k < 4; ++k) byte(position + k, static_cast<long>(value >> (8 * k)));
    }
    void f32(int position, float value) { u32(position, std::bit_cast<std::uint32_t>(value)); }
    // The on-board computer stores its doubles with the two 4-byte halves swapped:
    // the high half first, each half least significant byte first.
    void doubleSwapped(int position, double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        u32(position, static_cast<std::uint32_t>(bits >> 32));
        u32(position + 4, static_cast<std::uint32_t>(bits));
    }
    void text(int position, const std::string& characters) {
        for (const char c : characters) byte(position++, static_cast<unsigned char>(c));
    }
    std::uint8_t at(int position) const { return bytes_[static_cast<std::size_t>(position - 1)]; }
    std::string bytes() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

private:
    std::array<std::uint8_t, FRAME_SIZE> bytes_{};
};

// The EPS analogue readings, packed least significant bit first from bit 0 of
// position 41 on.
class BitPacker {
public:
    explicit BitPacker(Frame& frame, int position) : frame_(frame), position_(position) {}
    void put(long value, int width) {
        for (int b = 0; b < width; ++b, ++bit_) {
            const int position = position_ + bit_ / 8;
            if ((value >> b) & 1) frame_.byte(position, frame_.at(position) | (1 << (bit_ % 8)));
        }
    }
    int bits() const { return bit_; }

private:
    Frame& frame_;
    int position_;
    int bit_ = 0;
};

// ---------------------------------------------------------------------------
// The pass

enum class Kind { Eps, ObcAttitude, ObcPower, ObcNavigation, ObcFull, ObcFullPart, Text, Other };

constexpr int DATA_TYPE_TEXT = 3;
constexpr int DATA_TYPE_OBC = 128;
constexpr int DATA_TYPE_EPS = 254;
constexpr int DATA_TYPE_OTHER = 17;  // a payload block the ground software does not decode

// OBC data flags of the four kinds of OBC message the satellite sends in turn.
constexpr unsigned FLAGS_ATTITUDE = 0x0017;    // RESERVED_FIELDS, INNER_IMU, EXT_IMU, TIME
constexpr unsigned FLAGS_POWER = 0x0118;       // EXT_ADC, TIME, IR_SENSOR
constexpr unsigned FLAGS_NAVIGATION = 0x0070;  // TIME, GNSS_TIME, GNSS_NAV
constexpr unsigned FLAGS_FULL = 0x037F;        // every section, EPS_LONG included: two frames
constexpr int OBC_BLOCK_SIZE = 234;            // positions 39 to 272
constexpr int FULL_MESSAGE_SIZE = 352;

struct PassPlan {
    std::uint64_t seed;
    std::int64_t startMillis;  // acquisition of signal
    int durationSeconds;
    double midLatitudeArgument;  // argument of latitude at mid-pass, degrees
    double shadowCentre;         // argument of latitude at the centre of the shadow, degrees
    double betaAngle;            // Sun above the orbit plane, degrees
    double midLongitude;         // degrees east
    double transverseRate, spinRate;  // deg/s of the tumble
    // Spacecraft counters and states at acquisition.
    int rfId, operationalTime, reboots, mcusr, rxSequence, epsSysTime, epsResets, resetReason, obcResets;
    std::uint32_t messageId, obcMillis, gnssOnSeconds;
    double batteryVolt, batteryTemp, boardTemp, paTemp;
    std::uint32_t trackedChannels;
    std::vector<int> otherSlots;  // slots that carry a frame of another Data Type
};

struct Sent {
    std::int64_t millis;  // reception time
    Kind kind;
    Frame frame;
};

class PassSimulation {
public:
    explicit PassSimulation(const PassPlan& plan) : plan_(plan), random_(plan.seed) {
        const double a = EARTH_RADIUS + ALTITUDE;
        period_ = 2 * PI * std::sqrt(a * a * a / EARTH_MU);
        const double u = plan.midLatitudeArgument * DEG;
        longitudeOffset_ = plan.midLongitude * DEG - std::atan2(std::cos(INCLINATION) * std::sin(u), std::cos(u));
        battery_ = plan.batteryVolt;
        batteryTemp_ = plan.batteryTemp;
        boardTemp_ = plan.boardTemp;
        paTemp_ = plan.paTemp;
        channels_ = plan.trackedChannels;
        attitude_ = Quaternion::fromAxisAngle({0.3, -0.5, 0.8}, 1.1);
        field_ = bodyField();
        previousField_ = field_;
    }

    std::vector<Sent> run() {
        std::vector<Sent> sent;
        const PassPlan& p = plan_;
        double due = 2.0 + random_.uniform(0, 2);
        int slot = 0;
        std::uint32_t messageId = p.messageId;
        static constexpr Kind CYCLE[] = {Kind::Eps, Kind::ObcAttitude, Kind::Eps,    Kind::ObcPower,
                                         Kind::Eps, Kind::ObcNavigation, Kind::Eps, Kind::ObcFull};
        while (due < p.durationSeconds) {
            advanceTo(due);
            Kind kind = CYCLE[slot % 8];
            if (std::find(p.otherSlots.begin(), p.otherSlots.end(), slot) != p.otherSlots.end()) kind = Kind::Other;
            const bool obc = kind == Kind::ObcAttitude || kind == Kind::ObcPower || kind == Kind::ObcNavigation ||
                             kind == Kind::ObcFull;
            if (obc) ++messageId;
            send(sent, kind, messageId);
            if (kind == Kind::ObcFull) {
                // The rest of the message follows in a second frame of part number 1.
                advanceTo(t_ + 1.1 + random_.uniform(0, 0.2));
                send(sent, Kind::ObcFullPart, messageId);
            }
            if (slot % 11 == 6) {
                advanceTo(t_ + 1.4 + random_.uniform(0, 0.3));
                send(sent, Kind::Text, messageId);
            }
            ++slot;
            due = t_ + 4.0 + random_.uniform(0, 2.5);
        }
        return sent;
    }

private:
    // --- the physics, stepped at 0.5 s
    void advanceTo(double t) {
        while (t_ + 0.5 <= t) step(0.5);
        if (t > t_) step(t - t_);
    }

    void step(double dt) {
        previousField_ = field_;
        const Vec3 omega = bodyRate();
        attitude_ = (attitude_ * Quaternion::fromAxisAngle(omega, norm(omega) * dt)).normalized();
        t_ += dt;
        field_ = bodyField();
        fieldRate_ = (1 / dt) * (field_ - previousField_);
        const bool lit = sunlit();
        batteryTemp_ += dt * (lit ? 0.0021 : -0.0026);
        boardTemp_ += dt * (lit ? 0.0042 : -0.0038);
        // The power amplifier warms towards its working temperature while it transmits.
        paTemp_ += dt * (36.0 - paTemp_) / 700.0;
        battery_ += dt * (lit ? 0.00011 : -0.00016);
        gnssOn_ += dt;
    }

    double latitudeArgument() const {
        return plan_.midLatitudeArgument * DEG + 2 * PI * (t_ - plan_.durationSeconds / 2.0) / period_;
    }
    Vec3 positionUnit() const {
        const double u = latitudeArgument();
        return {std::cos(u), std::sin(u) * std::cos(INCLINATION), std::sin(u) * std::sin(INCLINATION)};
    }
    Vec3 sunDirection() const {
        const double c = plan_.shadowCentre * DEG;
        const double beta = plan_.betaAngle * DEG;
        const Vec3 centre{std::cos(c), std::sin(c) * std::cos(INCLINATION), std::sin(c) * std::sin(INCLINATION)};
        const Vec3 normal{0, -std::sin(INCLINATION), std::cos(INCLINATION)};
        return (-std::cos(beta)) * centre + std::sin(beta) * normal;
    }
    bool sunlit() const {
        const double d = dot(positionUnit(), sunDirection());
        return !(d < 0 && std::sqrt(1 - d * d) < EARTH_RADIUS / (EARTH_RADIUS + ALTITUDE));
    }
    double latitude() const { return std::asin(std::sin(INCLINATION) * std::sin(latitudeArgument())); }
    double longitude() const {
        const double u = latitudeArgument();
        double lon = longitudeOffset_ + std::atan2(std::cos(INCLINATION) * std::sin(u), std::cos(u)) -
                     EARTH_ROTATION * (t_ - plan_.durationSeconds / 2.0);
        while (lon > PI) lon -= 2 * PI;
        while (lon <= -PI) lon += 2 * PI;
        return lon;
    }
    // A tumble whose rate vector circles the body's z axis (torque-free precession).
    Vec3 bodyRate() const {
        const double phase = 0.012 * t_ + 0.7;
        return {plan_.transverseRate * DEG * std::cos(phase), plan_.transverseRate * DEG * std::sin(phase),
                plan_.spinRate * DEG};
    }
    // The Earth's field as a centred dipole, seen from the body, in uT.
    Vec3 bodyField() const {
        const Vec3 r = positionUnit();
        const Vec3 moment{0, 0, -1};
        const double scale = SURFACE_FIELD * std::pow(EARTH_RADIUS / (EARTH_RADIUS + ALTITUDE), 3);
        const Vec3 inertial = scale * ((3 * dot(moment, r)) * r - moment);
        return attitude_.conjugate().rotate(inertial);
    }
    Vec3 bodySun() const { return attitude_.conjugate().rotate(sunDirection()); }

    std::int64_t nowMillis() const { return plan_.startMillis + static_cast<std::int64_t>(std::llround(t_ * 1000)); }
    std::uint32_t obcMillis() const { return plan_.obcMillis + static_cast<std::uint32_t>(std::llround(t_ * 1000)); }

    // --- the frames

    void send(std::vector<Sent>& sent, Kind kind, std::uint32_t messageId) {
        Frame frame;
        addressHeader(frame);
        switch (kind) {
        case Kind::Eps:
            beaconHeader(frame, DATA_TYPE_EPS, 66);
            epsBlock(frame, 39);
            break;
        case Kind::ObcAttitude: obcBlock(frame, messageId, FLAGS_ATTITUDE, OBC_BLOCK_SIZE); break;
        case Kind::ObcPower: obcBlock(frame, messageId, FLAGS_POWER, OBC_BLOCK_SIZE); break;
        case Kind::ObcNavigation: obcBlock(frame, messageId, FLAGS_NAVIGATION, OBC_BLOCK_SIZE); break;
        case Kind::ObcFull: obcBlock(frame, messageId, FLAGS_FULL, FULL_MESSAGE_SIZE); break;
        case Kind::ObcFullPart: obcContinuation(frame, messageId); break;
        case Kind::Text: {
            const std::string message = textMessage();
            beaconHeader(frame, DATA_TYPE_TEXT, static_cast<long>(message.size()) + 2);
            frame.text(39, message);
            break;
        }
        case Kind::Other:
            beaconHeader(frame, DATA_TYPE_OTHER, 18);
            for (int k = 0; k < 16; ++k) frame.byte(39 + k, static_cast<long>(random_.next() & 0xFF));
            break;
        }
        // A transmitted frame reaches the station less often near the horizon.
        const double edge = std::min(t_, plan_.durationSeconds - t_);
        const double loss = 0.04 + 0.35 * std::max(0.0, 1 - edge / 120);
        if (!random_.chance(loss)) sent.push_back({nowMillis(), kind, frame});
        // The receiver on board counts the ground's commands heard during the pass.
        if (random_.chance(0.15)) ++rxSequence_;
    }

    // AX.25 addresses: "CQ" from "SKARNA-1", then control and protocol bytes.
    static void addressHeader(Frame& frame) {
        const std::string destination = "CQ    ";
        const std::string source = "SKARNA";
        for (int k = 0; k < 6; ++k) {
            frame.byte(1 + k, static_cast<unsigned char>(destination[static_cast<std::size_t>(k)]) << 1);
            frame.byte(8 + k, static_cast<unsigned char>(source[static_cast<std::size_t>(k)]) << 1);
        }
        frame.byte(7, 0xE0);
        frame.byte(14, 0x63);  // SSID 1, last address
        frame.byte(15, 0x03);
        frame.byte(16, 0xF0);
    }

    void beaconHeader(Frame& frame, int dataType, long infoSize) {
        const PassPlan& p = plan_;
        frame.byte(17, p.rfId);
        frame.u16(18, p.operationalTime + static_cast<long>(t_));
        frame.byte(20, p.reboots);
        frame.byte(21, p.mcusr);
        const double paTemp = paTemp_ + random_.normal(0.15);
        frame.u16(22, rounded((paTemp * 6.45 + 509) * 1024 / 2500));
        // The transmitter steps its amplifier supply down (codes 0, 16, 32, 64) and
        // its attenuation up as the battery runs lower.
        const int powerStep = battery_ >= 7.98 ? 0 : battery_ >= 7.9 ? 1 : battery_ >= 7.7 ? 2 : 3;
        static constexpr int SUPPLY_CODES[] = {0, 16, 32, 64};
        frame.byte(24, SUPPLY_CODES[powerStep]);
        frame.byte(25, 2 + 2 * powerStep);  // in half dB
        frame.u16(26, rawOf(batteryVolt(), 2.5 * 3.75 / 4096, 0, 65535));
        frame.u16(28, rawOf(3.3 + random_.normal(0.008), 2.5 * 4 / 1024, 0, 65535));
        frame.u16(30, rxSequence_);
        frame.byte(32, 0);
        frame.u16(33, 60);
        frame.byte(35, random_.chance(0.02) ? 2 : 0);
        frame.byte(36, 0);
        frame.byte(37, infoSize);
        frame.byte(38, dataType);
    }

    double batteryVolt() { return battery_ + random_.normal(0.004); }

    // The EPS block from a position on: positions 39 to 102 of an EPS frame.
    void epsBlock(Frame& frame, int at) {
        const PassPlan& p = plan_;
        const bool lit = sunlit();
        const int offset = at - 39;
        frame.u16(at, p.epsSysTime + static_cast<long>(t_));

        auto noisy = [this](double value, double sigma) { return std::max(0.0, value + random_.normal(sigma)); };
        auto current = [](double mA, double fullScale, double shunt, double gain) {
            return rawOf(mA, 2.5 / fullScale / shunt / gain * 1000, 0, static_cast<long>(fullScale) - 1);
        };
        auto voltage = [](double volt, double divider) { return rawOf(volt, 2.5 / 4096 * divider, 0, 4095); };
        // The thermistor curve inverted: 25 C at a raw value of 491.52. A raw value
        // of 0 is never sent (the ground software cannot convert it).
        auto thermistor = [](double celsius) {
            const double l = 3988 * (1 / (celsius + 273.15) - 1 / 298.15);
            const double q = 10 / std::exp(l);
            return std::clamp(rounded(5406.72 / (q + 1)), 1L, 4095L);
        };

        // Light on the five panels: the cosine of the Sun's angle to each normal.
        const Vec3 sun = bodySun();
        const Vec3 normals[] = {{1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        double panel[5];
        double panelTotal = 0;
        for (int k = 0; k < 5; ++k) {
            panel[k] = lit ? noisy(235 * std::max(0.0, dot(normals[k], sun)), 1.5) : noisy(0.3, 0.3);
            panelTotal += panel[k];
        }
        // Magnetorquers driven against the change of the field (detumbling).
        const Vec3 drive{std::min(330.0, 60 * std::abs(fieldRate_.x)), std::min(330.0, 60 * std::abs(fieldRate_.y)),
                         std::min(85.0, 25 * std::abs(fieldRate_.z))};
        const bool coilsOn = drive.x > 2 || drive.y > 2 || drive.z > 2;

        BitPacker bits(frame, at + 2);
        bits.put(3, 2);                                                          // both ADCs valid
        bits.put(rawOf(boardTemp_ + 1.5 + random_.normal(0.1), 0.125, 0, 4095), 12);
        bits.put(rawOf(boardTemp_ + 0.8 + random_.normal(0.1), 0.125, 0, 4095), 12);
        bits.put(current(noisy(62, 1.5), 4096, 0.3, 20), 12);                   // step-up
        bits.put(voltage(5.02 + random_.normal(0.01), 4), 12);
        bits.put(current(noisy(lit ? 150 + panelTotal * 0.1 : 178, 3), 4096, 0.05, 50), 12);  // after BQ
        bits.put(voltage(batteryVolt(), 3.75), 12);
        bits.put(voltage(5.0 + random_.normal(0.008), 2.5), 12);
        bits.put(voltage(3.3 + random_.normal(0.006), 2), 12);
        bits.put(current(noisy(8.5, 0.3), 4096, 0.3, 50), 12);                  // EPS uC
        bits.put(current(noisy(44, 1.2), 1024, 0.3, 50), 10);                   // OBC uC
        bits.put(current(noisy(36, 1.5), 1024, 0.1, 20), 10);                   // RF1
        bits.put(current(noisy(1.2, 0.3), 4096, 0.1, 20), 12);                  // RF2, idle
        bits.put(voltage(lit ? noisy(4.55 + panelTotal / 2000, 0.02) : noisy(0.06, 0.02), 2.2), 12);
        for (const double mA : panel) bits.put(current(mA, 4096, 0.05, 50), 12);
        bits.put(current(noisy(12, 0.5), 4096, 0.1, 50), 12);                  // gamma detector
        bits.put(current(noisy(2.1, 0.15), 4096, 0.3, 50), 12);                // IR sensor
        bits.put(current(noisy(1.4, 0.15), 4096, 0.3, 50), 12);                // external flash
        bits.put(current(noisy(3.2, 0.2), 4096, 0.2, 50), 12);                 // sun sensor
        bits.put(current(coilsOn ? noisy(4 + (drive.x + drive.y) * 0.5 + drive.z, 1) : noisy(0.2, 0.2), 4096, 0.1, 50),
                 12);
        bits.put(current(drive.x, 4096, 0.3, 20), 12);
        bits.put(current(drive.y, 4096, 0.3, 20), 12);
        bits.put(current(fieldRate_.z > 0 ? drive.z : 0, 4096, 0.5, 50), 12);  // +Z coil
        bits.put(current(fieldRate_.z > 0 ? 0 : drive.z, 4096, 0.5, 50), 12);  // -Z coil
        bits.put(thermistor(batteryTemp_ + random_.normal(0.05)), 12);
        bits.put(thermistor(batteryTemp_ - 0.6 + random_.normal(0.05)), 12);

        const long overCurrents[12] = {0, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 0};
        for (int k = 0; k < 12; ++k) frame.byte(85 + offset + k, overCurrents[k]);
        frame.u16(97 + offset, p.epsResets);
        frame.byte(99 + offset, p.resetReason);
        // Satellite, RF1, sun sensor, gamma, IR sensor and flash on; RF2 off.
        long flags = 0b0111'1011;
        if (drive.x > 2) flags |= 0x80;
        frame.byte(100 + offset, flags);
        frame.byte(101 + offset, drive.y > 2 ? 1 : 0);
        frame.byte(102 + offset, drive.z > 2 ? 2 : 0);
    }

    void obcHeader(Frame& frame, std::uint32_t messageId, long fullSize, int part, unsigned flags) {
        beaconHeader(frame, DATA_TYPE_OBC, OBC_BLOCK_SIZE + 2);
        frame.u32(39, messageId);
        frame.u16(43, fullSize);
        frame.byte(45, part);
        frame.u16(46, flags);
    }

    void obcBlock(Frame& frame, std::uint32_t messageId, unsigned flags, long fullSize) {
        obcHeader(frame, messageId, fullSize, 0, flags);
        const std::uint32_t ms = obcMillis();
        const Vec3 rate = (1 / DEG) * bodyRate();
        if (flags & 0x001) {  // RESERVED_FIELDS
            frame.u16(48, plan_.obcResets);
            const long overCurrents[6] = {0, 1, 0, 0, 0, 0};
            for (int k = 0; k < 6; ++k) frame.u16(50 + 2 * k, overCurrents[k]);
            frame.u16(62, 0x00F7);  // periphery power state
        }
        if (flags & 0x002) {  // INNER_IMU
            frame.u32(64, ms - 37);
            frame.s16(68, rawOf(field_.x + random_.normal(0.25), 0.008, -32768, 32767));
            frame.s16(70, rawOf(field_.y + random_.normal(0.25), 0.008, -32768, 32767));
            frame.s16(72, rawOf(field_.z + random_.normal(0.25), 0.008, -32768, 32767));
            frame.s16(74, rawOf(rate.x + 0.12 + random_.normal(0.05), 0.00875, -32768, 32767));
            frame.s16(76, rawOf(rate.y - 0.08 + random_.normal(0.05), 0.00875, -32768, 32767));
            frame.s16(78, rawOf(rate.z + 0.05 + random_.normal(0.05), 0.00875, -32768, 32767));
            frame.s16(80, rawOf(boardTemp_ + 2.0 + random_.normal(0.2) - 20, 1.0 / 8, -32768, 32767));
        }
        if (flags & 0x004) {  // EXT_IMU
            const Vec3 offset{1.3, -0.9, 0.6};  // the external board's residual field
            frame.u32(82, ms - 21);
            frame.s16(86, rawOf(field_.x + offset.x + random_.normal(0.3), 0.014, -32768, 32767));
            frame.s16(88, rawOf(field_.y + offset.y + random_.normal(0.3), 0.014, -32768, 32767));
            frame.s16(90, rawOf(field_.z + offset.z + random_.normal(0.3), 0.014, -32768, 32767));
            for (int k = 0; k < 3; ++k) {
                frame.s16(92 + 2 * k, rawOf(random_.normal(0.012), 0.000061 * 9.81, -32768, 32767));
            }
            frame.s16(98, rawOf(rate.x + random_.normal(0.04), 0.00875, -32768, 32767));
            frame.s16(100, rawOf(rate.y + random_.normal(0.04), 0.00875, -32768, 32767));
            frame.s16(102, rawOf(rate.z + random_.normal(0.04), 0.00875, -32768, 32767));
            frame.s16(104, rawOf(boardTemp_ - 1.0 + random_.normal(0.1) - 25, 1.0 / 16, -32768, 32767));
        }
        if (flags & 0x008) {  // EXT_ADC: six 12-bit samples, two in three bytes
            frame.u32(106, ms - 12);
            const double lsb = 3.3 / 4096;
            const long samples[6] = {
                rawOf(6.2 + random_.normal(0.15), lsb / 50 * 1000, 0, 4095),   // LSM9DS0
                rawOf(0.45 + random_.normal(0.05), lsb / 10 * 1000, 0, 4095),  // camera, idle
                rawOf(78 + random_.normal(1.5), lsb / 10 * 1000, 0, 4095),     // GNSS receiver
                rawOf(4.1 + random_.normal(0.12), lsb / 50 * 1000, 0, 4095),   // LSM9DS1
                rawOf(0.11 + random_.normal(0.004), lsb / (50 * 0.3), 0, 4095),
                rawOf(boardTemp_ + 0.5 + random_.normal(0.1), 0.125, -2048, 2047) & 0xFFF,
            };
            for (int pair = 0; pair < 3; ++pair) {
                const long a = samples[2 * pair];
                const long b = samples[2 * pair + 1];
                frame.byte(110 + 3 * pair, a >> 4);
                frame.byte(111 + 3 * pair, (a & 0x0F) << 4 | b >> 8);
                frame.byte(112 + 3 * pair, b);
            }
        }
        if (flags & 0x010) {  // TIME
            frame.u32(119, ms);
            frame.u32(123, static_cast<std::uint32_t>(nowMillis() / 1000));
        }
        if (flags & 0x100) {  // IR_SENSOR
            // The sensor looks at the Earth below: colder over clouds, warmer over land.
            const double earth = -14 + 9 * std::sin(latitudeArgument() * 3.0) + random_.normal(0.4);
            frame.u32(131, ms - 55);
            frame.s16(135, rawOf(boardTemp_ + 273.15 + random_.normal(0.05), 1.0 / 50, -32768, 32767));
            frame.s16(137, rawOf(earth + 273.15, 1.0 / 50, -32768, 32767));
            frame.s16(139, rawOf(earth + 2.5 + random_.normal(0.3) + 273.15, 1.0 / 50, -32768, 32767));
            frame.u16(141, rounded(0.95 * 65535));  // emissivity
            frame.u16(143, 0x9FB4);                 // sensor configuration word
        }
        if (flags & 0x200) {  // EPS_LONG: the power system's own block, not decoded on the ground
            Frame eps;
            epsBlock(eps, 39);
            for (int k = 0; k < 64; ++k) frame.byte(145 + k, eps.at(39 + k));
        }
        if (flags & 0x020) {  // GNSS_TIME: the time of the last fix
            frame.u32(213, ms - 480);
            const Civil c = civilOf(nowMillis() - 480);
            frame.byte(217, (c.year - 2018) << 4 | c.month);
            frame.byte(218, c.day << 3 | c.hour >> 2);
            frame.byte(219, (c.hour & 3) << 6 | c.minute >> 1);
            frame.byte(220, (c.minute & 1) << 7 | c.second);
        }
        if (flags & 0x040) {  // GNSS_NAV
            frame.doubleSwapped(221, latitude() / DEG * GROUND_PI / 180);
            frame.doubleSwapped(229, longitude() / DEG * GROUND_PI / 180);
            const double u = latitudeArgument();
            frame.doubleSwapped(237, ALTITUDE + 7200 * std::sin(2 * u) + random_.normal(4));
            frame.doubleSwapped(245, 7612.6 - 4.1 * std::sin(2 * u) + random_.normal(0.08));
            // The receiver's channel decisions change now and then as satellites rise and set.
            if (random_.chance(0.2)) channels_ ^= 1u << (random_.next() % 24);
            frame.byte(253, static_cast<long>(channels_));
            frame.byte(254, static_cast<long>(channels_ >> 8));
            frame.byte(255, static_cast<long>(channels_ >> 16));
            frame.f32(256, static_cast<float>(-142.5 + 0.8 * (boardTemp_ - 15) + random_.normal(0.3)));
            const int tracked = std::popcount(channels_ & 0xFFFFFFu);
            frame.f32(260, static_cast<float>(1.1 + 9.0 / tracked + random_.normal(0.03)));
            frame.f32(264, static_cast<float>(0.9 + 7.0 / tracked + random_.normal(0.03)));
            frame.u32(268, plan_.gnssOnSeconds + static_cast<std::uint32_t>(gnssOn_));
            // The receiver's temperature: only its lowest byte fits into the frame.
            frame.f32(272, static_cast<float>(boardTemp_ + 4 + random_.normal(0.1)));
        }
    }

    // The second frame of a long message: header with part number 1, then the
    // rest of the message, which the ground software does not decode.
    void obcContinuation(Frame& frame, std::uint32_t messageId) {
        obcHeader(frame, messageId, FULL_MESSAGE_SIZE, 1, FLAGS_FULL);
        const int rest = FULL_MESSAGE_SIZE - OBC_BLOCK_SIZE;
        Frame eps;
        epsBlock(eps, 39);
        for (int k = 0; k < rest; ++k) frame.byte(48 + k, eps.at(39 + k % 64));
    }

    std::string textMessage() {
        char text[64];
        switch (texts_++ % 4) {
        case 0: std::snprintf(text, sizeof text, "SKARNA-1 DE ORBIT 73"); break;
        case 1:
            std::snprintf(text, sizeof text, "GNSS 3D FIX SV=%d", std::popcount(channels_ & 0xFFFFFFu));
            break;
        case 2:
            std::snprintf(text, sizeof text, "BATT %.2fV %.1fC %s", battery_, batteryTemp_, sunlit() ? "SUN" : "ECL");
            break;
        default: std::snprintf(text, sizeof text, "CMD RX SEQ %d OK", rxSequence_); break;
        }
        return text;
    }

    PassPlan plan_;
    Random random_;
    double period_ = 0;
    double longitudeOffset_ = 0;
    double t_ = 0;
    Quaternion attitude_;
    Vec3 field_, previousField_, fieldRate_;
    double battery_, batteryTemp_, boardTemp_, paTemp_;
    double gnssOn_ = 0;
    std::uint32_t channels_;
    int rxSequence_ = plan_.rxSequence;
    int texts_ = 0;
};

// ---------------------------------------------------------------------------
// Writers

constexpr char FEND = '\xC0';
constexpr char FESC = '\xDB';

std::string kissEscaped(const std::string& frame) {
    std::string escaped;
    for (const char c : frame) {
        if (c == FEND) {
            escaped += FESC;
            escaped += '\xDC';
        } else if (c == FESC) {
            escaped += FESC;
            escaped += '\xDD';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void appendKissFrame(std::string& capture, const std::string& frame) {
    capture += FEND;
    capture += kissEscaped(frame);
    capture += FEND;
}

// As gr-satellites writes its KISS files: a time frame before each frame. A
// few time frames carry the time as text instead of milliseconds.
std::string kissCapture(const std::vector<Sent>& frames, const std::vector<std::size_t>& textTimes) {
    std::string capture;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::int64_t ms = frames[i].millis;
        std::string time(1, '\x09');
        if (std::find(textTimes.begin(), textTimes.end(), i) != textTimes.end()) {
            const Civil c = civilOf(ms);
            char text[64];
            std::snprintf(text, sizeof text, "rx_time %s.%03d UTC", secondsText(c).c_str(), c.millis);
            time += text;
        } else {
            for (int shift = 56; shift >= 0; shift -= 8) time += static_cast<char>((static_cast<std::uint64_t>(ms) >> shift) & 0xFF);
        }
        appendKissFrame(capture, time);
        appendKissFrame(capture, std::string(1, '\0') + frames[i].frame.bytes());
    }
    return capture;
}

// A SatNOGS export: newest frame first, the time to the second, the frame in
// upper-case hexadecimal, then the fields the network adds today.
std::string satnogsExport(const std::vector<Sent>& frames, const std::string& station) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        text += secondsText(civilOf(it->millis));
        text += '|';
        for (const char c : it->frame.bytes()) {
            const auto byte = static_cast<unsigned char>(c);
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
        }
        text += "|| ";
        text += station;
        text += "\r\n";
    }
    return text;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

void printSummary(const char* name, const std::vector<Sent>& frames, std::size_t bytes) {
    int counts[8] = {};
    for (const Sent& s : frames) ++counts[static_cast<int>(s.kind)];
    std::printf("%s: %zu bytes, %zu frames: %d EPS, %d OBC (%d attitude, %d power, %d navigation, %d full + %d "
                "second parts), %d text, %d other\n",
                name, bytes, frames.size(), counts[0], counts[1] + counts[2] + counts[3] + counts[4] + counts[5],
                counts[1], counts[2], counts[3], counts[4], counts[5], counts[6], counts[7]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];

    // An evening pass, climbing north over central Europe, leaving the Earth's
    // shadow a third of the way through.
    PassPlan evening{};
    evening.seed = 0x5CA12A1;
    evening.startMillis = unixMillis(2026, 11, 26, 18, 24, 31, 250);
    evening.durationSeconds = 900;
    evening.midLatitudeArgument = 48.5;
    evening.shadowCentre = -27.5;
    evening.betaAngle = 20;
    evening.midLongitude = 12.0;
    evening.transverseRate = 1.8;
    evening.spinRate = 3.2;
    evening.rfId = 1;
    evening.operationalTime = 31840;
    evening.reboots = 12;
    evening.mcusr = 0x08;
    evening.rxSequence = 412;
    evening.epsSysTime = 20515;
    evening.epsResets = 7;
    evening.resetReason = 2;
    evening.obcResets = 12;
    evening.messageId = 58210;
    evening.obcMillis = 31'838'412;
    evening.gnssOnSeconds = 7'340;
    evening.batteryVolt = 7.72;
    evening.batteryTemp = 11.5;
    evening.boardTemp = 14.0;
    evening.paTemp = 21.0;
    evening.trackedChannels = 0x0F3B1D;
    evening.otherSlots = {23, 88};

    // Three days later, a morning pass heading south, entering the shadow.
    PassPlan morning = evening;
    morning.seed = 0x5CA12A2;
    morning.startMillis = unixMillis(2026, 11, 29, 9, 41, 12, 0);
    morning.durationSeconds = 720;
    morning.midLatitudeArgument = 131.5;
    morning.shadowCentre = 206.5;
    morning.betaAngle = 24;
    morning.midLongitude = 15.5;
    morning.transverseRate = 0.9;
    morning.spinRate = 2.1;
    morning.operationalTime = 9930;
    morning.reboots = 13;
    morning.rxSequence = 37;
    morning.epsSysTime = 9925;
    morning.epsResets = 8;
    morning.obcResets = 13;
    morning.messageId = 61877;
    morning.obcMillis = 9'927'106;
    morning.gnssOnSeconds = 1'204;
    morning.batteryVolt = 7.95;
    morning.batteryTemp = 16.0;
    morning.boardTemp = 19.5;
    morning.paTemp = 23.0;
    morning.trackedChannels = 0x03D8E6;
    morning.otherSlots = {57};

    const std::vector<Sent> eveningFrames = PassSimulation(evening).run();
    const std::vector<Sent> morningFrames = PassSimulation(morning).run();

    const std::string kss = kissCapture(eveningFrames, {9, 74});
    const std::string csv = satnogsExport(morningFrames, "Lindvik VHF");
    const std::string kssPath = directory + "/skarna-pass.kss";
    const std::string csvPath = directory + "/satnogs-pass.csv";
    if (!writeFile(kssPath, kss) || !writeFile(csvPath, csv)) {
        std::fprintf(stderr, "cannot write the samples into %s\n", directory.c_str());
        return 1;
    }
    printSummary(kssPath.c_str(), eveningFrames, kss.size());
    printSummary(csvPath.c_str(), morningFrames, csv.size());
    return 0;
}
