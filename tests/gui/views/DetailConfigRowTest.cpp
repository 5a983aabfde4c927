/*
 * Checks the property row through which a control widget opens the detail dialog of its parameter.
 * A test binds a model to a parameter, builds the widget over it and either reads the row from the
 * property sheet or sets it, which stands for a click. The fake launcher in the bench records the
 * request, whose dialog, result ID and values are then compared. A widget that has opened a dialog
 * stays registered as a result listener until a result arrives or it is removed, so tests that
 * send no result remove it themselves.
 */
#include "ControlWidgetTestObjects.h"

#include "foundation/XSystemSettings.h"
#include "gui/views/DetailConfigRow.h"
#include "gui/views/XGUIControlButtonComponent.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/views/XGUIControlLedComponent.h"
#include "gui/views/XGUIControlMeterComponent.h"
#include "model/XObjectPropertyTable.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XControlMeterComponent.h"
#include "text/XTextTables.h"

#include <functional>

namespace
{
    constexpr int buttonKindRow = 88;

    /** The SUPER_USER setting for as long as it lives; the old one comes back. */
    struct ScopedSuperUser
    {
        // The old value is saved in the initialiser, before the body overwrites it. As the
        // destructor puts it back, a test that an ASSERT ends early does not pass its setting on
        // to the next.
        explicit ScopedSuperUser (bool on) : before (XSystemSettings::XgetSystemSettings().superUser)
        {
            XSystemSettings::XgetSystemSettings().superUser = on;
        }

        ~ScopedSuperUser() { XSystemSettings::XgetSystemSettings().superUser = before; }

        const bool before;
    };

    /** Whether the widget's sheet shows the "Detail Config" row, with its text. */
    bool showsDetailRow (XGUIComponent& widget)
    {
        XObjectPropertyTable table;
        EXPECT_TRUE (widget.XfillPropertyList (table, true, true));
        const auto* entry = table.XgetEntry (DetailConfigRow::propertyNumber);

        // An entry without a value counts as no row, just like a missing one.
        if (entry == nullptr || ! entry->XhasValue())
            return false;

        // A wrong text fails the test here, but the row still counts as shown, so the caller's own
        // check is not affected.
        EXPECT_EQ (entry->XgetValue().toString(), XUtility::XgetGUIText (470));
        return true;
    }
}

//==============================================================================
TEST (DetailConfigRow, ThirdPartyParametersAndGenericOnesForTheSuperUserGetTheRow)
{
    struct Case
    {
        const char* name;
        int binding;     // 0 own device, 2 third party, 3 generic
        bool superUser;
        bool shown;
    };

    // The own-device case runs with the super user on, which shows that the setting alone does not
    // bring the row. The third-party case runs with it off, so that row does not depend on it.
    const Case cases[] {
        { "own device", 0, true, false },
        { "third party", 2, false, true },
        { "generic", 3, false, false },
        { "generic for the super user", 3, true, true },
    };

    for (const auto& c : cases)
    {
        ControlWidgetBench bench;
        // Set before the dial exists and kept until the end of the pass, so the widget sees one
        // setting throughout.
        const ScopedSuperUser superUser (c.superUser);

        if (c.binding == 0)
            bindWidgetParameter (bench.model, levelParameter);
        else if (c.binding == 2)
            bench.model.XaddThirdPartyParameterID();
        else
            bench.model.XaddGenericParameterID();

        XGUIControlDialComponent dial (&bench.model);
        dial.XobjectInitialize();
        EXPECT_EQ (showsDetailRow (dial), c.shown) << c.name;
    }
}

TEST (DetailConfigRow, SettingTheRowOpensTheDialogOfTheParameterAndItsResultMarksTheModel)
{
    struct Case
    {
        const char* name;
        bool thirdParty;
        XCanvasDialogLauncher::Dialog dialog;
        int resultID;
    };

    // The two dialogs answer under different result IDs, 4 and 5, and the model is marked when the
    // result comes in under the ID that was requested.
    const Case cases[] {
        { "third party", true, XCanvasDialogLauncher::Dialog::thirdPartyParameter, 4 },
        { "generic", false, XCanvasDialogLauncher::Dialog::genericControl, 5 },
    };

    for (const auto& c : cases)
    {
        ControlWidgetBench bench;

        if (c.thirdParty)
            bench.model.XaddThirdPartyParameterID();
        else
            bench.model.XaddGenericParameterID();

        XGUIControlDialComponent dial (&bench.model);
        dial.XobjectInitialize();
        dial.XsetPropertyValue (DetailConfigRow::propertyNumber, 1);

        // An ASSERT rather than an EXPECT, because front() on an empty list is undefined.
        ASSERT_EQ (bench.dialogs.requests.size(), 1u) << c.name;
        const auto& request = bench.dialogs.requests.front();
        EXPECT_EQ (request.dialog, c.dialog) << c.name;
        EXPECT_EQ (request.title, XUtility::XgetGUIText (427)) << c.name;
        EXPECT_EQ (request.resultID, c.resultID) << c.name;
        EXPECT_EQ (request.subjects, juce::Array<XBaseObject*> { &bench.model }) << c.name;

        // Building and binding may have marked the model already. Clearing the flag leaves the
        // result as the one thing that can set it.
        bench.model.XsetModifiedState (false);
        XModalDialogResultListener::XdispatchResult (0, c.resultID);
        EXPECT_TRUE (bench.model.XisModified()) << c.name;

        bench.model.XsetModifiedState (false);
        // The first result also unregistered the dial, so the same result sent again must leave
        // the model unmarked.
        XModalDialogResultListener::XdispatchResult (0, c.resultID);
        EXPECT_FALSE (bench.model.XisModified()) << c.name << ": unregistered";
    }
}

TEST (DetailConfigRow, ButtonsTellTheThirdPartyDialogWhetherTheyToggle)
{
    for (int type = 1; type <= 13; ++type)
    {
        ControlWidgetBench bench;
        XControlButtonComponent button;
        button.XobjectInitialize();
        button.XaddThirdPartyParameterID();
        // The type is set before the widget is built over the button, so the widget starts out
        // with it.
        button.XsetPropertyValue (buttonKindRow, type);

        XGUIControlButtonComponent widget (&button);
        widget.XobjectInitialize();
        EXPECT_TRUE (showsDetailRow (widget)) << type;
        widget.XsetPropertyValue (DetailConfigRow::propertyNumber, 1);

        ASSERT_EQ (bench.dialogs.requests.size(), 1u) << type;
        // Types 4, 5, 6, 8 and 10 to 13 toggle and may read as well as write. The other five, 1,
        // 2, 3, 7 and 9, just write.
        const bool toggles = type == 4 || type == 5 || type == 6 || type == 8 || type >= 10;
        EXPECT_EQ ((bool) bench.dialogs.requests.front().values["allowRead"], toggles) << type;
        EXPECT_TRUE ((bool) bench.dialogs.requests.front().values["allowWrite"]) << type;
        // No result was sent, so the widget is still registered. It must go before the end of the
        // pass destroys it, or the listener list would keep a dangling pointer.
        XModalDialogResultListener::XremoveListener (&widget);
    }
}

TEST (DetailConfigRow, DialsReadAndWriteWhileMetersAndLedsOnlyRead)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<XControlBaseComponent>()> makeModel;
        std::function<std::unique_ptr<XGUIControlComponent> (XControlBaseComponent*)> makeWidget;
        bool allowWrite;
    };

    const Case cases[] {
        { "dial", [] { return std::make_unique<XControlDialComponent>(); },
          [] (XControlBaseComponent* m) { return std::make_unique<XGUIControlDialComponent> (m); }, true },
        { "meter", [] { return std::make_unique<XControlMeterComponent>(); },
          [] (XControlBaseComponent* m) { return std::make_unique<XGUIControlMeterComponent> (m); }, false },
        { "LED", [] { return std::make_unique<XControlLedComponent>(); },
          [] (XControlBaseComponent* m) { return std::make_unique<XGUIControlLedComponent> (m); }, false },
    };

    for (const auto& c : cases)
    {
        ControlWidgetBench bench;
        // Declared before the widget, which gets a plain pointer to it, so the model is destroyed
        // last.
        auto model = c.makeModel();
        model->XobjectInitialize();
        model->XaddThirdPartyParameterID();

        auto widget = c.makeWidget (model.get());
        widget->XobjectInitialize();
        widget->XsetPropertyValue (DetailConfigRow::propertyNumber, 1);

        ASSERT_EQ (bench.dialogs.requests.size(), 1u) << c.name;
        const auto& values = bench.dialogs.requests.front().values;
        EXPECT_TRUE ((bool) values["allowRead"]) << c.name;
        EXPECT_EQ ((bool) values["allowWrite"], c.allowWrite) << c.name;
        XModalDialogResultListener::XremoveListener (widget.get());
    }
}

TEST (DetailConfigRow, AnOwnDeviceParameterOpensNothing)
{
    ControlWidgetBench bench;
    bindWidgetParameter (bench.model, levelParameter);
    XGUIControlDialComponent dial (&bench.model);
    dial.XobjectInitialize();

    // Such a widget does not show the row, but its property can still be set directly; that must
    // not open a dialog.
    dial.XsetPropertyValue (DetailConfigRow::propertyNumber, 1);
    EXPECT_TRUE (bench.dialogs.requests.empty());
}
