#pragma once

#include <QtGlobal>

// Raised around an editor's own writes to its controls, so that the echoes
// reaching the change slots are not taken for the user's edits. Nests: the
// counter is back where it was when the last guard goes.
class EchoGuard
{
public:
    explicit EchoGuard(int& counter)
        : counter(counter)
    {
        ++counter;
    }
    ~EchoGuard() { --counter; }
    Q_DISABLE_COPY(EchoGuard)

private:
    int& counter;
};
