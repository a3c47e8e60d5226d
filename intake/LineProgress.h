#pragma once

namespace skarna {

// Told of each line of a CSV export before it is read, with the line's index
// counted from the top of the file (0 = first line): the window shows it in
// Text2 and lets pending events run; the command line leaves it empty.
class LineProgress {
public:
    virtual ~LineProgress() = default;
    virtual void lineRead(long long index) = 0;
};

}  // namespace skarna
