/*
 * Builds a project with its devices, presets, schedule and control schematic, and moves the whole
 * to and from one XML file. Saving runs in a fixed order: the devices and the schematic are
 * checked, the devices get the remap tables, then the file is written while the modified flags are
 * cleared. Loading refuses unknown device entries first, then reads the children, then the three
 * documents, and resolves references between devices last, when the devices they may name exist.
 * The rest keeps the scheduler and controller roles in order as devices come and go, and answers
 * lookups by component identifier. Devices are reached by casting the children to XBaseDevice, so
 * children of other kinds pass through these walks untouched.
 */
#include "containers/XProjectContainer.h"

#include "containers/ContainerEditors.h"
#include "containers/ControlSchematicRole.h"
#include "containers/PasswordHolder.h"
#include "containers/XContainerXMLNames.h"
#include "containers/XDSPBaseDevice.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "foundation/CastByType.h"
#include "foundation/ParallelWork.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XBoundedAttributes.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // The factory hands back a base pointer, so ownership changes hands only after the cast has
    // succeeded. An object of another class stays with "created" and is destroyed on return; the
    // caller then gets null, just as when the factory made nothing.
    template <typename ObjectType>
    std::unique_ptr<ObjectType> createOwned (int typeID, XBaseObject* parent)
    {
        auto created = XBaseObject::XcreateObject (typeID, parent);

        if (auto* object = dynamic_cast<ObjectType*> (created.get()))
        {
            created.release();
            return std::unique_ptr<ObjectType> (object);
        }

        return {};
    }

    // XBaseDevice is an interface beside the object class, hence the cast across. 0 stands for "no
    // identifier", the same value XgetDSPDeviceIDWithRole gives when no device has the role.
    juce::uint16 componentIDOf (const XBaseDevice& device)
    {
        auto* object = dynamic_cast<const XBaseObject*> (&device);
        return object != nullptr ? object->XgetComponentID() : 0;
    }

    void markModified (XBaseDevice& device)
    {
        if (auto* component = dynamic_cast<XComponent*> (&device))
            component->XsetModified (true);
    }

    // Guards the casts from int to ProjectRole: callers pass plain numbers, and a number outside
    // the two roles must not reach the devices.
    bool isKnownRole (int role) noexcept
    {
        return role == XBaseDevice::schedulerRole || role == XBaseDevice::controllerRole;
    }

    // The project save asks about warnings with "Ok" and "Cancel" under "Please Select".
    bool askOkCancelQuestion (const juce::String& message)
    {
        if (auto* presenter = XMessageBoxPresenter::getInstance())
            return presenter->showMessageBox (XMessageBoxPresenter::Icon::question,
                                              XMessageBoxPresenter::Buttons::okCancel, message);

        // With nobody to ask, the answer counts as Cancel: a save with warnings then stops instead
        // of going ahead unseen. The message goes to the log so that it is not lost.
        logError ("XProjectContainer::XsaveProjectXML: No message box presenter, not shown: " + message);
        return false;
    }

    // The step travels through writeProjectFile as a plain int, because the header declares that
    // parameter without knowing this enum.
    enum class SaveStep { none, header, tree, footer };

    // Whether the object or anything below it keeps a password the save writes.
    // The walk meets every module of every schematic, objects of a few classes:
    // the casts remember their answer per class.
    class PasswordSearch
    {
    public:
        bool holdsPasswords (const XBaseObject& object)
        {
            // The object itself is asked before its children, and the first hit ends the whole
            // walk, since one password is enough to restrict the file.
            if (auto* holder = holders.cast (&object); holder != nullptr && holder->holdsPasswords())
                return true;

            if (auto* container = containers.cast (&object))
            {
                int index = 0;

                // The index is the walk's cursor, which XgetNextChild moves on itself; null ends
                // the loop.
                while (auto* child = container->XgetNextChild (index))
                    if (holdsPasswords (*child))
                        return true;
            }

            return false;
        }

    private:
        CastByType<const PasswordHolder> holders;
        CastByType<const XBaseContainer> containers;
    };
}

//==============================================================================
XProjectContainer::XProjectContainer()
{
    using namespace Elements;

    // The third-party device is saved as its own element and must come back with the project.
    setAllowedChildElements ({ component, halvoranDevice, plexpadMiniDevice, plexpadTouchDevice, plexpadPCDevice,
                               halvoranSiteMasterDevice, danteDevice, genericDevice, plexconDevice, dravikDSPDevice,
                               dravikControlDevice, pelmaDevice, thirdPartyDevice });
    setAllowedChildFamilies ({ XObjectFamily::projectDevice, XObjectFamily::systemComponent,
                               XObjectFamily::drawingItem });
    setChildrenInDXF (true);
    XsetComponentLibraryKind (1);

    presetContainer = createOwned<XProjectPresetContainer> (presetContainerTypeID, this);
    scheduleContainer = createOwned<XProjectScheduleContainer> (scheduleContainerTypeID, this);
    controlSchematic = XBaseObject::XcreateObject (controlSchematicTypeID, this);

    // The project listens so that XpresetsChanged can drop a power-on preset that no longer
    // exists. The destructor undoes this registration.
    if (presetContainer != nullptr)
        presetContainer->XaddPresetListener (this);
}

XProjectContainer::~XProjectContainer()
{
    if (presetContainer != nullptr)
        presetContainer->XremovePresetListener (this);

    // The documents have this project as their parent, so they go here, in the reverse order of
    // their creation, while the project is still whole, and not later with the members.
    controlSchematic.reset();
    scheduleContainer.reset();
    presetContainer.reset();
}

//==============================================================================
XProjectContainer::CheckOutcome XProjectContainer::checkBeforeSave()
{
    // The worst level of the failed checks decides how the user is asked, while the devices and
    // the schematic share one text, so the user sees the findings together in one box. For
    // example, one device failing at level 1 and the schematic at level 2 give 2, and the save is
    // refused.
    int worstLevel = 0;
    bool failed = false;
    juce::String text;

    const auto record = [&] (bool passed, int level)
    {
        // A level reported along with a passed check is ignored; it must not turn a good project
        // into a refused one.
        if (! passed)
        {
            failed = true;
            worstLevel = juce::jmax (worstLevel, level);
        }
    };

    for (auto* device : getDevices())
    {
        // Starts at 0 for each device, so that one device's level is not mistaken for the next
        // one's.
        int level = 0;
        const auto passed = device->XvalidateDevice (level, text);
        record (passed, level);
    }

    if (auto* schematic = getControlSchematicRole())
    {
        int level = 0;
        const auto passed = schematic->XvalidateControlSchematic (level, text);
        record (passed, level);
    }

    if (! failed)
        return CheckOutcome::passed;

    // From level 2 on there is no choice: the box informs and the save ends whatever is pressed. A
    // failed check below that, even one that left its level at 0, becomes a question the user may
    // accept.
    if (worstLevel >= 2)
    {
        XshowOkCancelWarningBox (text);
        return CheckOutcome::refused;
    }

    return askOkCancelQuestion (text) ? CheckOutcome::passed : CheckOutcome::cancelled;
}

bool XProjectContainer::XsaveProjectXML (const juce::File& target)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (checkBeforeSave() != CheckOutcome::passed)
        return false;

    // Every device learns the others' mappings before it writes itself.
    const auto tables = makeDeviceRemapTables();

    for (auto* device : getDevices())
        device->XdeviceHook (tables);

    // An empty target also comes from XsaveProject when the stored path is not absolute. By this
    // point the checks have run and the devices already have their tables, but nothing on disk has
    // been touched.
    if (target == juce::File() || target.isDirectory())
    {
        logError ("XProjectContainer::XsaveProjectXML: Error creating temp file");
        return false;
    }

    // These are set from inside the two callbacks and read after the save has returned; together
    // they tell how far a failed save got.
    bool started = false, flagsCleared = false;
    int failedStep = (int) SaveStep::none;
    // Must be read before the save starts, because the second callback clears the flag it reports.
    const bool wasModified = XisModified();

    // The backups rotate only once the new file is whole: a failed save costs no version.
    // Clearing the modified flags walks the whole project, mostly waiting for
    // memory, so it runs while the disk writes the file.
    const auto saved = XUtility::XsaveFileKeepingBackups (target, [this, &started, &failedStep] (juce::OutputStream& stream)
    {
        // Set before the first write, so that a failure without it means the stream was never
        // opened for writing.
        started = true;
        return writeProjectFile (stream, failedStep);
    }, PasswordSearch().holdsPasswords (*this), [this, &flagsCleared]
    {
        XsetModifiedState (false);
        flagsCleared = true;
    });

    // The flag is raised again only if the callback really cleared it and the project had been
    // modified: a project that was unmodified before a failed save stays unmodified.
    if (! saved)
    {
        // The project's own flag, the one the shell asks about, says again that
        // there is something to save; the objects below mark it anew when edited.
        if (flagsCleared && wasModified)
            XsetModified (true);

        switch ((SaveStep) failedStep)
        {
            case SaveStep::header:  logError ("XProjectContainer::XsaveProjectXML: Error writing header"); break;
            case SaveStep::tree:    logError ("XProjectContainer::XsaveProjectXML: Error writing project XML"); break;
            case SaveStep::footer:  logError ("XProjectContainer::XsaveProjectXML: Error writing footer"); break;
            case SaveStep::none:
            default:
                // No step is recorded in two cases. If writing had started, the header, tree and
                // footer all went through and the failure came afterwards; if not, there was no
                // stream to write to.
                logError (started ? "XProjectContainer::XsaveProjectXML: Error copying temp file"
                                  : "XProjectContainer::XsaveProjectXML: Error creating temp file");
                break;
        }

        return false;
    }

    return true;
}

// Writes the three parts in file order and stops at the first that fails. failedStep is touched
// only on failure, so after a success it keeps the caller's value, SaveStep::none.
bool XProjectContainer::writeProjectFile (juce::OutputStream& stream, int& failedStep) const
{
    if (! XUtility::XwriteXMLFileHeader (stream, projectFileXMLType))
    {
        failedStep = (int) SaveStep::header;
        return false;
    }

    if (! XsaveXML (stream, true, false, false))
    {
        failedStep = (int) SaveStep::tree;
        return false;
    }

    if (! XUtility::XwriteXMLFileFooter (stream))
    {
        failedStep = (int) SaveStep::footer;
        return false;
    }

    return true;
}

bool XProjectContainer::XsaveProject()
{
    // A relative or empty path becomes the empty file, which XsaveProjectXML refuses, rather than
    // being taken relative to some current folder.
    return XsaveProjectXML (juce::File::isAbsolutePath (projectFilePath) ? juce::File (projectFilePath) : juce::File());
}

bool XProjectContainer::XloadProjectXML (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (file == juce::File() || ! file.existsAsFile())
    {
        logError ("XProjectContainer::XloadProjectXML: Project file does not exists!");
        return false;
    }

    // Kept before the contents are known, so the path remains set even when the reading or loading
    // below fails.
    projectFilePath = file.getFullPathName();

    const auto reading = ProjectFileReading::read (file);

    if (reading.getProjectElement() == nullptr)
    {
        logError ("XProjectContainer::XloadProjectXML: Project Node not found, Invalid XML file!");
        return false;
    }

    return loadProjectElement (*reading.getProjectElement()).isNone();
}

ProjectFileProblem XProjectContainer::loadProjectElement (const juce::XmlElement& projectElement)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    ProjectFileProblem problem;

    // A device the file names but no class stands for would be left out, or stop
    // the load half-way: the file is refused before anything is built.
    if (const auto* entry = findUnloadableChildEntry (projectElement))
    {
        problem.kind = ProjectFileProblem::Kind::unknownDeviceType;
        problem.entry = "<" + entry->getTagName();

        // The attribute is added when the entry has one, so the text reads like the entry's
        // opening tag in the file: the tag name, then the attribute with its value in quotes.
        if (entry->hasAttribute (Attributes::defId.name))
            problem.entry << " " << Attributes::defId.name << "=\"" << entry->getStringAttribute (Attributes::defId.name) << "\"";

        problem.entry << ">";
        logError ("XProjectContainer::XloadProjectXML: Unknown device type: " + problem.entry);
        return problem;
    }

    if (! XloadXML (projectElement))
        problem.kind = ProjectFileProblem::Kind::unreadableContents;

    return problem;
}

void XProjectContainer::childEntryLoaded (int loaded, int total)
{
    // The function may be empty, and calling an empty std::function throws.
    if (loadProgress)
        loadProgress (loaded, total);
}

//==============================================================================
bool XProjectContainer::XgenerateProjectWebConfigFile (const juce::File& folder)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    using namespace XContainerXMLNames;

    // Without a folder the target stays empty and is refused below, instead of a file name being
    // resolved against nothing.
    const auto target = folder == juce::File() ? juce::File() : folder.getChildFile (WebConfig::fileName);

    if (target == juce::File() || target.isDirectory())
    {
        logError ("XProjectContainer::XgenerateProjectWebConfigFile: Cannot create web config file!");
        return false;
    }

    // The site manager reads this as XML: the name must not end its value.
    juce::String text;
    text << configDeclaration << "\n"
         << "<" << configRoot << ">\n"
         << "<" << WebConfig::project << " " << WebConfig::name << "=\""
         << XUtility::XencodeXMLEntities (XgetName()) << "\">\n";

    for (auto* device : getDevices())
    {
        // Both are asked for: the device must call itself a DSP device and also have the DSP
        // interface. findDSPDevice applies the same pair of tests.
        if (! device->XisDSPDevice() || dynamic_cast<XDSPBaseDevice*> (device) == nullptr)
            continue;

        // The key is padded with zeros to twelve upper-case hexadecimal digits: 0x1A2B is written
        // as "0x000000001A2B". The cast matches the argument to the format's "ll" length.
        text << "    <" << WebConfig::device << " " << WebConfig::id << "=\"0x"
             << juce::String::formatted ("%012llX", (unsigned long long) device->getMappedDeviceKey())
             << "\"></" << WebConfig::device << ">\n";
    }

    text << "</" << WebConfig::project << ">\n"
         << "</" << configRoot << ">\n";

    // The site is the application's own: a link in the file's place is replaced, never written through.
    const auto saved = XUtility::saveOwnedFile (folder, target, [&text] (juce::OutputStream& stream)
    {
        return XUtility::XwriteStringToStream (text, stream);
    });

    if (! saved)
        logError ("XProjectContainer::XgenerateProjectWebConfigFile: Cannot create web config file!");

    return saved;
}

//==============================================================================
void XProjectContainer::XnewProjectID()
{
    projectID = juce::String (juce::Time::currentTimeMillis());
}

void XProjectContainer::XsetProjectPassword (const juce::String& key)
{
    passwordKey = key;
    XsetModified (true);
}

// Stored project files hold the result, so a change to the calculation would make the right
// password fail against them. The comparison itself is left to the caller.
juce::String XProjectContainer::makePasswordKey (const juce::String& typedPassword)
{
    juce::uint64 hash = 0;

    // Worked example: for "ab" the hash goes 0 × 101 + 97 = 97, then 97 × 101 + 98 = 9895, giving
    // "9895". An overflow wraps modulo 2^64, which is well defined for the unsigned type.
    for (auto t = typedPassword.getCharPointer(); ! t.isEmpty();)
        hash = hash * 101 + (juce::uint64) t.getAndAdvance();

    // The signed cast is part of the stored format: a hash of 2^63 or more comes out as a negative
    // number. An empty password gives "0", which differs from the empty text that stands for no
    // password.
    return juce::String ((juce::int64) hash);
}

//==============================================================================
juce::Array<XBaseDevice*> XProjectContainer::getDevices() const
{
    // A fresh list of borrowed pointers in child order. It does not follow later changes to the
    // children, so it must not be kept across an addition or removal.
    juce::Array<XBaseDevice*> devices;

    for (auto* child : getChildren())
        if (auto* device = dynamic_cast<XBaseDevice*> (child))
            devices.add (device);

    return devices;
}

juce::Array<XBaseDevice*> XProjectContainer::getDevicesOfKind (XBaseDevice::DeviceKind kind) const
{
    auto devices = getDevices();
    // Filtering keeps the child order, which the "first device with the role" lookups depend on.
    devices.removeIf ([kind] (XBaseDevice* device) { return device->getDeviceKind() != kind; });
    return devices;
}

ControlSchematicRole* XProjectContainer::getControlSchematicRole() const
{
    // Null both when the document could not be made and when it lacks the role interface; the cast
    // passes a null pointer through.
    return dynamic_cast<ControlSchematicRole*> (controlSchematic.get());
}

bool XProjectContainer::XhasDSPDeviceWithRole (int role) const
{
    if (! isKnownRole (role))
        return false;

    for (auto* device : getDevicesOfKind (XBaseDevice::DeviceKind::rackDSP))
        if (device->hasProjectRole ((XBaseDevice::ProjectRole) role))
            return true;

    return false;
}

juce::uint16 XProjectContainer::XgetDSPDeviceIDWithRole (int role) const
{
    if (! isKnownRole (role))
        return 0;

    for (auto* device : getDevicesOfKind (XBaseDevice::DeviceKind::rackDSP))
        if (device->hasProjectRole ((XBaseDevice::ProjectRole) role))
            return componentIDOf (*device);

    return 0;
}

void XProjectContainer::XclearDSPDeviceRole (int role)
{
    if (! isKnownRole (role))
        return;

    for (auto* device : getDevicesOfKind (XBaseDevice::DeviceKind::rackDSP))
    {
        // Devices without the role are skipped, so they are not marked modified for nothing.
        if (device->hasProjectRole ((XBaseDevice::ProjectRole) role))
        {
            device->setProjectRole ((XBaseDevice::ProjectRole) role, false);
            markModified (*device);
        }
    }
}

bool XProjectContainer::XhasSchedulerHost() const
{
    // Looks at devices of every kind, not only at rack DSP devices, since this asks who runs a
    // schedule and not who holds the scheduler role.
    for (auto* device : getDevices())
        if (device->hostsOwnSchedule())
            return true;

    return false;
}

void XProjectContainer::XresolveDeviceReferences()
{
    for (auto* device : getDevicesOfKind (XBaseDevice::DeviceKind::rackDSP))
    {
        auto* object = dynamic_cast<XBaseObject*> (device);

        // The parent is reached through the object side of the device, and serves as the container
        // to search. A device without a container as parent is left alone.
        if (auto* holder = dynamic_cast<XBaseContainer*> (object != nullptr ? object->XgetParentObject() : nullptr))
            device->resolveDeviceReferences (*holder);
    }
}

// The tables are keyed by component identifier, and a device that is no DSP device appears in two
// of the four.
DeviceRemapTables XProjectContainer::makeDeviceRemapTables() const
{
    DeviceRemapTables tables;

    for (auto* device : getDevices())
    {
        const auto id = componentIDOf (*device);
        // A device with a control map is known by its control IP key, other devices by the key of
        // the physical device they are mapped to. The choice is made once, so both key tables
        // agree for a DSP device.
        const auto key = device->XhasControlMap() ? device->getControlIPKey() : device->getMappedDeviceKey();

        tables.deviceKeys[id] = key;
        tables.genericProtocols[id] = device->XgetGenericProtocol();

        if (device->XisDSPDevice())
        {
            tables.dspDeviceKeys[id] = key;
            tables.dspTypes[id] = device->XgetDSPType();
        }
    }

    return tables;
}

//==============================================================================
std::unique_ptr<XBaseObject> XProjectContainer::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                              XBaseObject* child)
{
    if (child == nullptr || ! getChildren().contains (child))
    {
        logError ("XProjectContainer->XcreateObjectEditorForChild: Child not found!");
        return {};
    }

    // The child only decides whether there is an editor; what is opened is the editor of the
    // project itself.
    return ContainerEditors::create (projectEditorTypeID, parentComponent, *this);
}

bool XProjectContainer::XisContainerKindInMask (int kindMask) const
{
    return (kindMask & XComponentContainer::projectKind) != 0;
}

void XProjectContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    // Taken before the move, after which "child" is empty. From then on the base class owns the
    // device and this pointer only borrows it.
    auto* device = dynamic_cast<XBaseDevice*> (child.get());
    XDocumentContainer::XaddChild (std::move (child));

    if (device == nullptr)
        return;

    switch (device->getDeviceKind())
    {
        case XBaseDevice::DeviceKind::rackDSP:
        {
            // A device that is not new, such as one that already has its settings, keeps the roles
            // it came with.
            if (! device->isNewDevice())
                break;

            const auto otherHasRole = [this, device] (XBaseDevice::ProjectRole role)
            {
                // The new device is already among the children here, so it has to be left out, or
                // it could block itself.
                for (auto* other : getDevicesOfKind (XBaseDevice::DeviceKind::rackDSP))
                    if (other != device && other->hasProjectRole (role))
                        return true;

                return false;
            };

            // With no schedule host around, the first new rack DSP device that offers the
            // scheduler role gets it, and a second one finds it taken. The result is set in both
            // cases, so a role the device brought along is withdrawn when another holds it.
            const bool scheduler = device->offersProjectRole (XBaseDevice::schedulerRole)
                                && ! otherHasRole (XBaseDevice::schedulerRole)
                                && ! XhasSchedulerHost();
            device->setProjectRole (XBaseDevice::schedulerRole, scheduler);
            markModified (*device);

            // Independent of the scheduler role: a device running its own schedule does not stand
            // in the way of a controller, and one device may hold both roles.
            const bool controller = device->offersProjectRole (XBaseDevice::controllerRole)
                                 && ! otherHasRole (XBaseDevice::controllerRole);
            device->setProjectRole (XBaseDevice::controllerRole, controller);
            markModified (*device);
            break;
        }

        // This applies whether or not the site manager is new. Rack DSP devices added later are
        // covered by the XhasSchedulerHost test above if the site manager reports a schedule of
        // its own.
        case XBaseDevice::DeviceKind::siteManager:
            XclearDSPDeviceRole (XBaseDevice::schedulerRole);
            break;

        case XBaseDevice::DeviceKind::other:
        case XBaseDevice::DeviceKind::rackControl:
        case XBaseDevice::DeviceKind::console:
        default:
            break;
    }
}

void XProjectContainer::XremoveChild (XBaseObject* child)
{
    auto* device = dynamic_cast<XBaseDevice*> (child);

    // The membership test keeps a pointer that is no child of this project from making the DSP
    // devices forget anything.
    if (device != nullptr && getChildren().contains (child)
        && device->getDeviceKind() == XBaseDevice::DeviceKind::rackControl)
    {
        // Must come before the base class removes the child, while the pointer handed to the DSP
        // devices still refers to a living device.
        for (auto* dspDevice : getDevicesOfKind (XBaseDevice::DeviceKind::rackDSP))
            dspDevice->XremoveControlDevice (device);
    }

    XDocumentContainer::XremoveChild (child);
}

//==============================================================================
template <typename Container>
bool XProjectContainer::loadReplacing (Container* container, const juce::XmlElement& element, const char* tagName)
{
    // Clearing goes through the container interface and loading through the class passed in, so
    // both are needed. A null document gives a null cast.
    auto* children = dynamic_cast<XBaseContainer*> (container);

    for (auto* childElement : element.getChildWithTagNameIterator (tagName))
    {
        // A document that could not be made leaves its element unread, and the load still counts
        // as good.
        if (container == nullptr || children == nullptr)
            continue;

        // Emptied for each matching element, so when a file has several, the children do not pile
        // up and the last element decides.
        children->XremoveAllChildren();

        if (! container->XloadXML (*childElement))
            return false;
    }

    return true;
}

bool XProjectContainer::loadPresets (const juce::XmlElement& element)
{
    if (presetContainer == nullptr)
        return true;

    // When the list element exists it alone is used; presets lying directly in the project are
    // then not looked at.
    if (auto* list = element.getChildByName (Elements::projectPresetList))
        return presetContainer->XloadXML (*list);

    // Older files hold the presets directly in the project.
    bool anyLoaded = false;

    for (auto* presetElement : element.getChildWithTagNameIterator (Elements::projectPreset))
    {
        auto preset = createOwned<XProjectPreset> (presetTypeID, presetContainer.get());

        if (preset == nullptr || ! preset->XloadXML (*presetElement))
            return false;

        presetContainer->XaddChild (std::move (preset));
        anyLoaded = true;
    }

    // Done once after the last preset rather than after each, and not at all when there was none.
    if (anyLoaded)
        presetContainer->rebuildChoiceLists();

    return true;
}

bool XProjectContainer::XloadXML (const juce::XmlElement& element)
{
    // The order matters: the children come first, and each part that fails ends the load with what
    // was loaded so far still in place.
    if (! XDocumentContainer::XloadXML (element))
        return false;

    if (! loadPresets (element))
        return false;

    if (! loadReplacing (scheduleContainer.get(), element, Elements::scheduler))
        return false;

    if (! loadReplacing (controlSchematic.get(), element, Elements::controlSchematic))
        return false;

    // Waits until the children are in, because a device may refer to one that stands later in the
    // file.
    XresolveDeviceReferences();
    // Building the project can itself mark things modified, as the role handling in XaddChild
    // does. Clearing at the end makes a freshly loaded project ask for no save.
    XsetModifiedState (false);
    return true;
}

bool XProjectContainer::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XDocumentContainer::XloadXMLAttribute (element))
        return false;

    projectType = XreadInteger (element, Attributes::projectType);
    projectID = XreadText (element, Attributes::projectId);
    companyName = XreadText (element, Attributes::companyName);
    companyAddress = XreadText (element, Attributes::companyAddress);
    author = XreadText (element, Attributes::author);
    description = XreadText (element, Attributes::description);
    note = XreadText (element, Attributes::note);
    passwordKey = XreadText (element, Attributes::key);
    // XsaveXMLAttribute leaves this attribute out when there is no power-on preset, so an element
    // without it is normal. Unlike the fields above, a failed read here is reported and fails the
    // load.
    if (! XBoundedAttributes::readField (element, Attributes::powerOnPreset, noPowerOnPreset, powerOnPreset,
                                         "XProjectContainer::XloadXMLAttribute"))
        return false;
    return true;
}

bool XProjectContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    const auto saveDocument = [&] (const XBaseObject* document)
    {
        // A missing document counts as saved, so the chain below goes on to the next one.
        return document == nullptr || document->XsaveXML (stream, flag1, flag2, flag3);
    };

    // The && chain runs from left to right, so its order is the order in the file, and the first
    // failed write ends it. The three documents must stand before the end tag to be found inside
    // the project element on loading.
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::project)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && saveDocument (presetContainer.get())
        && saveDocument (scheduleContainer.get())
        && saveDocument (controlSchematic.get())
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::project, Framing::endTagEnd);
}

bool XProjectContainer::saveChildrenXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    const auto& childList = getChildren();

    return XUtility::ParallelWork::writePiecesInOrder (stream, childList.size(),
                                                       [&] (int index, juce::OutputStream& piece)
    {
        // A child must write to its own piece and not to the shared stream, as the pieces are made
        // side by side and joined in list order.
        return childList.getUnchecked (index)->XsaveXML (piece, flag1, flag2, flag3);
    });
}

bool XProjectContainer::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    const auto writeText = [&stream] (const XObjectXMLKey& key, const juce::String& text)
    {
        // An empty text writes no attribute but answers true; a false here would break off the
        // chain below.
        return text.isEmpty() || XObjectXML::writeEncodedAttribute (stream, key, text);
    };

    return XDocumentContainer::XsaveXMLAttribute (stream, flag2, flag3)
        && writeText (Attributes::companyName, companyName)
        && XwriteAttribute (stream, Attributes::projectType, projectType)
        && writeText (Attributes::projectId, projectID)
        && writeText (Attributes::companyAddress, companyAddress)
        && writeText (Attributes::author, author)
        && writeText (Attributes::description, description)
        && writeText (Attributes::note, note)
        && writeText (Attributes::key, passwordKey)
        && (powerOnPreset == noPowerOnPreset
                || XwriteAttribute (stream, Attributes::powerOnPreset, powerOnPreset));
}

bool XProjectContainer::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDocumentContainer::XfillPropertyList (table, permission1, permission2))
        return false;

    if (presetContainer != nullptr && projectType == 1)
    {
        table.XsetPropertyValue (powerOnPresetRow, false, presetContainer->XgetPresetName (powerOnPreset));

        // The table may have no such row, so the entry is tested before the choices are merged in.
        if (auto* entry = table.XgetEntry (powerOnPresetRow))
            entry->XmergeChoices (presetContainer->XgetPresetChoiceNames(), presetContainer->XgetPresetChoiceIDs());
    }

    return true;
}

bool XProjectContainer::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (propertyNumber != powerOnPresetRow)
        return XDocumentContainer::XsetPropertyValue (propertyNumber, value);

    if (presetContainer == nullptr)
        return false;

    const auto chosen = presetContainer->XgetPresetIDByName (value.toString());

    // Choosing the same preset again is no change: the answer is false, and the project is not
    // marked modified.
    if (chosen == powerOnPreset)
        return false;

    powerOnPreset = chosen;
    XsetModified (true);
    return true;
}

bool XProjectContainer::XsetModifiedState (bool flag)
{
    if (flag)
    {
        XNamedContainer::XsetModifiedState (true);
    }
    else
    {
        // Clearing sets the project's own flag and then visits the children here, instead of using
        // the base class walk as for setting, so that the children can be cleared in parallel.
        xsetModifiedFlag (false);
        const auto& childList = getChildren();

        XUtility::ParallelWork::forEachIndex (childList.size(), [&childList] (int index)
        {
            // Runs on several threads at once, so whatever a child does here must stay within that
            // child. Children that are no components have no state to clear.
            if (auto* component = dynamic_cast<XComponent*> (childList.getUnchecked (index)))
                component->XsetModifiedState (false);
        });
    }

    // The three documents are not in the child list, so the walk above does not reach them.
    if (presetContainer != nullptr)
        presetContainer->XsetModifiedState (flag);

    if (scheduleContainer != nullptr)
        scheduleContainer->XsetModifiedState (flag);

    if (auto* schematic = dynamic_cast<XComponent*> (controlSchematic.get()))
        schematic->XsetModifiedState (flag);

    return true;
}

void XProjectContainer::XpresetsChanged (XProjectPresetContainer* container)
{
    // Nothing to do for another project's container, or when no power-on preset is set.
    if (container == nullptr || container != presetContainer.get() || powerOnPreset == noPowerOnPreset)
        return;

    // For example, with power-on preset 5, deleting preset 5 resets the field to 1000, and the
    // next save leaves the attribute out.
    if (container->XgetProjectPreset (powerOnPreset) == nullptr)
        powerOnPreset = noPowerOnPreset;
}

//==============================================================================
juce::String XProjectContainer::XgetChildName (juce::uint16 childID) const
{
    // The qualified name selects the container's own lookup; an unqualified call would come back
    // to this override without end.
    return XBaseContainer::XgetChildName (childID);
}

namespace
{
    // Null covers several cases: no child with the identifier, a child that is no device, a device
    // that is no DSP device, or one without the DSP interface. The callers below turn it into an
    // empty name.
    XDSPBaseDevice* findDSPDevice (const XBaseContainer& project, juce::uint16 deviceID)
    {
        auto* device = dynamic_cast<XBaseDevice*> (project.XgetChildByComponentID (deviceID));

        if (device == nullptr || ! device->XisDSPDevice())
            return nullptr;

        return dynamic_cast<XDSPBaseDevice*> (device);
    }
}

juce::String XProjectContainer::XgetDSPDeviceModuleName (juce::uint16 deviceComponentID,
                                                         juce::uint16 moduleComponentID) const
{
    auto* device = findDSPDevice (*this, deviceComponentID);
    return device != nullptr ? device->XgetModuleName (moduleComponentID) : juce::String();
}

juce::String XProjectContainer::XgetDSPDeviceParameterName (juce::uint16 deviceComponentID,
                                                            juce::uint16 moduleComponentID, int parameterNumber) const
{
    auto* device = findDSPDevice (*this, deviceComponentID);
    return device != nullptr ? device->XgetParameterName (moduleComponentID, parameterNumber) : juce::String();
}

juce::uint16 XProjectContainer::XfindFlaggedDSPDevice (int which) const
{
    // "which" is a role number, so a number outside the known roles gives 0, the same as a role
    // nobody has.
    return XgetDSPDeviceIDWithRole (which);
}
