/*
    Harborline web control pages: the dials. Round and custom round dials turn
    their knob, text and compact dials show a level bar under the value; all
    of them follow an upward drag, and up/down buttons step the value (the
    scale dial by 1, 5 or 10 steps, as chosen).
*/
"use strict";

class XDial extends XControl
{
    place ()
    {
        super.place();
        this.paintBox();
    }

    build ()
    {
        const width = this.entry.width, height = this.entry.height;
        const kind = this.entry.objType;
        const valueHeight = Math.min (20, Math.floor (height / 4));
        const free = height - valueHeight - 2;
        this.stepsPerClick = 1;

        Object.assign (this.part ("ValueHolder").style,
                       { left: "0px", right: "0px", bottom: "0px", height: valueHeight + "px" });

        if (kind === "Dial" || kind === "SimpleDial")
        {
            const buttonHeight = Math.min (18, Math.floor (free / 4));
            const knob = Math.max (8, Math.min (width - 4, free - buttonHeight - 2));
            this.knob = this.part ("RotateThumb");
            this.placeBox (this.knob, (width - knob) / 2, 1, knob, knob);
            this.placeBox (this.part ("Down"), 1, free - buttonHeight, width / 2 - 2, buttonHeight);
            this.placeBox (this.part ("Up"), width / 2 + 1, free - buttonHeight, width / 2 - 2, buttonHeight);

            if (kind === "SimpleDial")
            {
                this.knob.style.backgroundColor = XcssColour (this.entry.objKnobColor);
                this.part ("RotateMark").style.backgroundColor = XcssColour (this.entry.objRailColor);
            }

            this.dragOn (this.knob);
        }
        else if (kind === "TextDial" || kind === "CompactDial")
        {
            const thumb = this.part ("Thumb");
            this.textThumb = thumb;
            this.indicator = this.part ("Indicator");
            this.placeBox (thumb, 1, 1, width - 4, free - 2);
            this.placeBox (this.indicator, 4, free - 8, width - 10, 4);
            this.indicatorWidth = width - 10;
            this.dragOn (thumb);
        }
        else if (kind === "UpDownDial")
        {
            this.placeBox (this.part ("Up"), 1, 1, width - 4, free / 2 - 2);
            this.placeBox (this.part ("Down"), 1, free / 2 + 1, width - 4, free / 2 - 2);
        }
        else if (kind === "UpDownScaleDial")
        {
            const column = (width - 4) / 2;
            this.placeBox (this.part ("Up"), 1, 1, column, free / 2 - 2);
            this.placeBox (this.part ("Down"), 1, free / 2 + 1, column, free / 2 - 2);
            this.scales = [["1X", 1], ["5X", 5], ["10X", 10]].map (([partName, steps], index) =>
            {
                const part = this.part (partName);
                this.placeBox (part, column + 3, 1 + index * free / 3, column, free / 3 - 2);
                part.addEventListener ("click", () => this.chooseScale (steps));
                return [part, steps];
            });
            this.chooseScale (1);
        }

        for (const [partName, direction] of [["Up", 1], ["Down", -1]])
        {
            const button = this.part (partName);

            if (button !== null)
                button.addEventListener ("click", () =>
                {
                    if (this.value !== null)
                        this.set (this.range.stepFrom (this.value, direction * this.stepsPerClick), false);
                });
        }

        this.acceptTypedValues (this.part ("Value"));
    }

    placeBox (element, left, top, width, height)
    {
        if (element !== null)
            Object.assign (element.style, { left: left + "px", top: top + "px",
                                            width: Math.max (0, width) + "px", height: Math.max (0, height) + "px" });
    }

    chooseScale (steps)
    {
        this.stepsPerClick = steps;

        for (const [part, partSteps] of this.scales)
            part.classList.toggle ("XDialScaleChosen", partSteps === steps);
    }

    /** An upward drag of 150 pixels turns the dial over its whole range. */
    dragOn (element)
    {
        let start = null;

        this.followDrags (element, this.root, (point, phase) =>
        {
            if (phase === "start")
                start = { y: point.y, fraction: this.range.fractionOf (this.value === null ? this.range.minimum : this.value) };

            this.setWhileDragging (this.range.valueAt (start.fraction + (start.y - point.y) / 150), phase);
            return true;
        });
    }

    show (value)
    {
        super.show (value);
        const fraction = this.range.fractionOf (value);

        if (this.knob)
            this.knob.style.transform = "rotate(" + (-135 + 270 * fraction) + "deg)";

        if (this.indicator)
            this.indicator.style.width = Math.round (fraction * this.indicatorWidth) + "px";

        // A text dial shows its value large on the face it is turned by.
        if (this.textThumb)
        {
            this.textThumb.textContent = this.range.textOf (value);
            XfitText (this.textThumb, this.textThumb.textContent);
        }
    }
}

XregisterKind (["Dial", "SimpleDial", "TextDial", "CompactDial", "UpDownDial", "UpDownScaleDial"], XDial);
