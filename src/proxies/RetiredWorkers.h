#pragma once

#include <memory>
#include <mutex>
#include <vector>

/**
    Where objects that run a thread of their own wait once their owner has
    gone: the thread finishes its work by itself, and finish() destroys the
    objects, each destructor waiting for its own thread. An owner on the
    message thread can thus let go at once, and whoever needs the work done
    (before a file is read again, before the process ends) calls finish().

    One list per kind of worker. Thread: any; the list has its own lock,
    which is not held while the workers are destroyed.
*/
template <typename Worker>
class RetiredWorkers
{
public:
    static void add (std::unique_ptr<Worker> worker)
    {
        if (worker == nullptr)
            return;

        const std::lock_guard<std::mutex> guard (getLock());
        getWorkers().push_back (std::move (worker));
    }

    /** Destroys every worker added so far, waiting for each thread. */
    static void finish()
    {
        std::vector<std::unique_ptr<Worker>> workers;

        {
            const std::lock_guard<std::mutex> guard (getLock());
            workers.swap (getWorkers());
        }

        workers.clear();
    }

private:
    static std::mutex& getLock()
    {
        static std::mutex lock;
        return lock;
    }

    static std::vector<std::unique_ptr<Worker>>& getWorkers()
    {
        static std::vector<std::unique_ptr<Worker>> workers;
        return workers;
    }
};
