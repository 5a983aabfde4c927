/*
    Harborline web control pages: option boxes (and radio-button dials, which
    the page shows as option boxes). The choices are the values of the range,
    named by their value texts; choosing one sends it.
*/
"use strict";

class XOption extends XControl
{
    static get mostChoices ()
    {
        return 512;
    }

    place ()
    {
        super.place();
        this.paintBox();
    }

    build ()
    {
        this.select = this.part ("Select");
        this.select.style.color = XcssColour (this.entry.textColor);

        const range = this.range;

        for (let value = range.minimum, count = 0; value <= range.maximum && count < XOption.mostChoices;
             value += range.step, ++count)
        {
            const choice = document.createElement ("option");
            choice.value = String (value);
            choice.textContent = range.textOf (value);
            this.select.appendChild (choice);
        }

        this.select.addEventListener ("change", () =>
        {
            const chosen = parseInt (this.select.value, 10);

            if (Number.isFinite (chosen))
                this.set (chosen, false);
        });
    }

    refresh ()
    {
        super.refresh();
        this.select.disabled = ! this.operable;
    }

    show (value)
    {
        this.select.value = String (value);

        if (this.select.value !== String (value))
            this.select.selectedIndex = -1;
    }
}

XregisterKind (["OptionDial"], XOption);
