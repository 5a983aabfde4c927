/*
    Harborline web control pages: LEDs and text boxes (which share the LED's
    markup and have no kind word in their entry). An LED is lit while its
    value is at or above its threshold, or below it when reversed. A text box
    shows the value and sends a typed one.
*/
"use strict";

class XLed extends XControl
{
    place ()
    {
        super.place();
        this.root.style.borderColor = XcssColour (this.entry.borderColor);
    }

    build ()
    {
        const width = this.entry.width, height = this.entry.height;
        const lamp = Math.max (6, Math.min (height - 6, width - 6));
        const valueLeft = lamp + 8;

        for (const partName of ["OnMask", "OffMask"])
            Object.assign (this.part (partName).style,
                           { left: "3px", top: (height - lamp) / 2 - 1 + "px", width: lamp + "px", height: lamp + "px" });

        const onMask = this.part ("OnMask");
        const colour = XcssColour (this.entry.ledColor);

        if (colour !== "")
        {
            onMask.style.backgroundColor = colour;
            onMask.style.boxShadow = "0 0 6px " + colour;
        }

        const holder = this.part ("ValueHolder");

        if (width - valueLeft >= 24)
            Object.assign (holder.style, { left: valueLeft + "px", right: "2px", top: (height - 20) / 2 - 1 + "px",
                                           height: Math.min (20, height - 4) + "px" });
        else
            holder.style.display = "none";
    }

    isLit (value)
    {
        return value !== null && (value >= Number (this.entry.threshold)) !== Boolean (this.entry.reverse);
    }

    show (value)
    {
        super.show (value);
        const lit = this.isLit (value);
        this.part ("OnMask").style.visibility = lit ? "visible" : "hidden";
        this.part ("OffMask").style.visibility = lit ? "hidden" : "visible";
    }
}

class XTextBox extends XControl
{
    place ()
    {
        super.place();
        this.root.classList.add ("XTextBox");
        this.root.style.borderColor = XcssColour (this.entry.borderColor);
    }

    build ()
    {
        this.part ("OnMask").style.display = "none";
        this.part ("OffMask").style.display = "none";
        Object.assign (this.part ("ValueHolder").style, { left: "0px", top: "0px", right: "0px", bottom: "0px" });
        this.acceptTypedValues (this.part ("Value"));
    }
}

XregisterKind (["Led"], XLed);
XregisterKind (["TextBox"], XTextBox);
