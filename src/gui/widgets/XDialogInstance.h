#pragma once

#include <memory>

/**
    The one process-wide instance of a dialog class, made on first use and
    kept until the shutdown deletes it. A dialog class derives from
    XDialogInstance<itself>. Message thread only.
*/
template <typename Dialog>
class XDialogInstance
{
public:
    static Dialog* XgetInstance()
    {
        if (instance == nullptr)
            instance = std::make_unique<Dialog>();

        return instance.get();
    }

    static void XdeleteInstance() { instance.reset(); }

private:
    static inline std::unique_ptr<Dialog> instance;
};
