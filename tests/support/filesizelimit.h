#pragma once

// While it lives, files written by this process may not grow past `bytes`:
// a write beyond fails (the signal that would end the process is ignored
// meanwhile). Unlike file rights, the limit holds for root too, so tests can
// make a write fail part-way wherever they run.

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    Q_DISABLE_COPY(FileSizeLimit)

private:
    rlimit saved {};
    void (*previous)(int) = nullptr;
};
