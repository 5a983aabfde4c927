#pragma once

#include <typeinfo>
#include <utility>
#include <vector>

/**
    dynamic_cast for a walk over many objects of a few classes.

    A dynamic_cast that fails searches the object's whole class hierarchy,
    comparing type names on the way; in our deep hierarchies that costs more
    than the walk does with most objects. This remembers, per dynamic type,
    whether the cast succeeds: one that cannot costs a typeid and a short
    search, one that can is still the dynamic_cast itself.

    Make one per walk on the walking thread; it holds only the answers for
    the types it has met. The source class must appear once in the hierarchy
    of every object cast (as XBaseObject does), so that the answer depends on
    the type alone.
*/
template <typename Target>
class CastByType
{
public:
    /** dynamic_cast<Target*> (object); null for a null object. */
    template <typename Source>
    Target* cast (Source* object)
    {
        if (object == nullptr)
            return nullptr;

        const auto* type = &typeid (*object);

        for (const auto& [known, castable] : answers)
            if (known == type)
                return castable ? dynamic_cast<Target*> (object) : nullptr;

        auto* result = dynamic_cast<Target*> (object);
        answers.emplace_back (type, result != nullptr);
        return result;
    }

private:
    std::vector<std::pair<const std::type_info*, bool>> answers;
};
