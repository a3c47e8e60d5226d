#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace skarna {

// How a channel's value follows from its raw value r: a few arithmetic steps
// evaluated strictly left to right with their constants as the channel tables
// write them ("r * 2.5 / 4096 / 0.3 / 20 * 1000"), or a named function where a
// table needs more than that. A function may end the decoding of the frame
// (DecodeFailure), or give no value, in which case nothing is stored.
class Conversion {
public:
    enum class Operation : std::uint8_t { Add, Subtract, Multiply, Divide };
    struct Step {
        Operation operation;
        double constant;
    };
    using Function = double (*)(double raw);
    using Lookup = std::optional<double> (*)(double raw);

    constexpr Conversion() = default;
    constexpr Conversion(std::initializer_list<Step> steps) {
        for (const Step& step : steps) steps_[count_++] = step;
    }
    constexpr explicit Conversion(Function function) : function_(function), kind_(Kind::Function) {}
    constexpr explicit Conversion(Lookup lookup) : lookup_(lookup), kind_(Kind::Lookup) {}

    // The raw value as it is: no step, no function, no lookup.
    constexpr bool keepsRaw() const { return count_ == 0 && !function_ && !lookup_; }
    // Only a named function may end the decoding of a frame; steps and lookups never do.
    constexpr bool mayEndDecoding() const { return function_ != nullptr; }

    std::optional<double> operator()(double raw) const {
        if (lookup_) return lookup_(raw);
        if (function_) return function_(raw);
        double value = raw;
        for (int i = 0; i < count_; ++i) {
            const Step& step = steps_[static_cast<std::size_t>(i)];
            switch (step.operation) {
            case Operation::Add: value = value + step.constant; break;
            case Operation::Subtract: value = value - step.constant; break;
            case Operation::Multiply: value = value * step.constant; break;
            case Operation::Divide: value = value / step.constant; break;
            }
        }
        return value;
    }

    // Which of the three a conversion is; known while compiling, also where
    // the address of a function is not.
    enum class Kind : std::uint8_t { Steps, Function, Lookup };
    constexpr Kind kind() const { return kind_; }
    constexpr Lookup lookup() const { return lookup_; }
    constexpr Function function() const { return function_; }
    constexpr int stepCount() const { return count_; }
    constexpr Step step(int i) const { return steps_[static_cast<std::size_t>(i)]; }

private:
    std::array<Step, 5> steps_{};
    int count_ = 0;
    Function function_ = nullptr;
    Lookup lookup_ = nullptr;
    Kind kind_ = Kind::Steps;
};

constexpr Conversion::Step plus(double c) { return {Conversion::Operation::Add, c}; }
constexpr Conversion::Step minus(double c) { return {Conversion::Operation::Subtract, c}; }
constexpr Conversion::Step times(double c) { return {Conversion::Operation::Multiply, c}; }
constexpr Conversion::Step over(double c) { return {Conversion::Operation::Divide, c}; }

// The raw value as it is.
inline constexpr Conversion RAW{};

// The two patterns of the power system's analogue readings; every reading is
// multiplied by the 2.5 V reference before any division.
constexpr Conversion current(double fullScale, double shunt, double gain) {
    return {times(2.5), over(fullScale), over(shunt), over(gain), times(1000)};
}
constexpr Conversion voltage(double divider) { return {times(2.5), over(4096), times(divider)}; }

}  // namespace skarna
