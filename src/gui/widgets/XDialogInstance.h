#pragma once

#include "gui/widgets/XDialogRank.h"
#include "gui/widgets/XDialogRegistry.h"

#include <memory>

/**
    The one process-wide instance of a dialog class, made on first use and
    kept until the shutdown deletes it (XDialogRegistry, at the class's rank
    from XDialogRank.h). A dialog class derives from
    XDialogInstance<itself, its rank>. Message thread only.
*/
template <typename Dialog, int rank>
class XDialogInstance
{
public:
    static Dialog* XgetInstance()
    {
        if (instance == nullptr)
        {
            instance = std::make_unique<Dialog>();
            XDialogRegistry::enrolDialog (rank, instance.get(), [] { instance.reset(); });
        }

        return instance.get();
    }

    /** The instance when it has been made, else null; never makes one. */
    static Dialog* XgetExistingInstance() noexcept  { return instance.get(); }

    /** Deletes the instance at once (tests do, between cases); the registry's
        enrolment then finds nothing to delete. */
    static void XdeleteInstance() { instance.reset(); }

private:
    static inline std::unique_ptr<Dialog> instance;
};
