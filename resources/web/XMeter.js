/*
    Harborline web control pages: vertical and horizontal meters, with or
    without a peak hold. The lit bar is the mask in the LED colour; the off
    mask, in the LED-off colour, covers the part above (or right of) the value.
    Meters only show: they send nothing.
*/
"use strict";

class XMeter extends XControl
{
    static get peakHoldMilliseconds ()
    {
        return 1500;
    }

    get holdsPeak ()
    {
        return this.entry.objType.indexOf ("Peak") >= 0;
    }

    place ()
    {
        super.place();
        this.paintBox();
    }

    build ()
    {
        const width = this.entry.width, height = this.entry.height;
        const place = (element, left, top, w, h) => Object.assign (element.style,
            { left: left + "px", top: top + "px", width: Math.max (0, w) + "px", height: Math.max (0, h) + "px" });

        this.mask = this.part ("Mask");
        this.offMask = this.part ("OffMask");
        this.peak = this.part ("Peak");
        this.peakValue = null;
        this.peakTime = 0;

        if (this.isVertical)
        {
            const valueHeight = Math.min (20, Math.floor (height / 4));
            this.barLength = height - valueHeight - 6;
            this.bar = { left: 11, top: 2, width: width - 15, height: this.barLength };
            place (this.part ("Scale"), 2, 2, 6, this.barLength);
            place (this.part ("ValueHolder"), 0, height - valueHeight - 2, width - 2, valueHeight);
        }
        else
        {
            const valueWidth = Math.min (50, Math.floor (width / 3));
            this.barLength = width - valueWidth - 8;
            this.bar = { left: 2, top: 2, width: this.barLength, height: height - 13 };
            place (this.part ("Scale"), 2, height - 9, this.barLength, 5);
            place (this.part ("ValueHolder"), width - valueWidth - 4, 0, valueWidth, height - 2);
        }

        place (this.mask, this.bar.left, this.bar.top, this.bar.width, this.bar.height);
        place (this.offMask, this.bar.left, this.bar.top, this.bar.width, this.bar.height);

        if (XcssColour (this.entry.objLEDColor) !== "")
        {
            this.mask.classList.add ("XMeterOwnColour");
            this.mask.style.backgroundColor = XcssColour (this.entry.objLEDColor);
        }

        // The segments of the unlit part line up with those of the whole bar.
        this.offMask.style.backgroundColor = XcssColour (this.entry.objLEDOffColor);
        this.offMask.style.backgroundSize = this.bar.width + "px " + this.bar.height + "px";
        this.peak.style.display = this.holdsPeak ? "block" : "none";
    }

    show (value)
    {
        super.show (value);
        const lit = this.range.fractionOf (value) * this.barLength;

        // The off mask keeps the unlit part: from the top, or from the right.
        if (this.isVertical)
            this.offMask.style.height = Math.round (this.barLength - lit) + "px";
        else
            Object.assign (this.offMask.style, { left: Math.round (this.bar.left + lit) + "px",
                                                 width: Math.round (this.barLength - lit) + "px",
                                                 backgroundPosition: -Math.round (lit) + "px 0px" });

        if (this.holdsPeak)
            this.showPeak (value);
    }

    showPeak (value)
    {
        const now = Date.now();

        if (this.peakValue === null || value >= this.peakValue || now - this.peakTime > XMeter.peakHoldMilliseconds)
        {
            this.peakValue = value;
            this.peakTime = now;
        }

        const at = this.range.fractionOf (this.peakValue) * this.barLength;

        if (this.isVertical)
            Object.assign (this.peak.style, { left: this.bar.left + "px", width: this.bar.width + "px", height: "2px",
                                              top: Math.round (this.bar.top + this.barLength - at - 1) + "px" });
        else
            Object.assign (this.peak.style, { top: this.bar.top + "px", height: this.bar.height + "px", width: "2px",
                                              left: Math.round (this.bar.left + at - 1) + "px" });
    }
}

XregisterKind (["VerticalMeter", "HorizontalMeter", "VerticalPeakMeter", "HorizontalPeakMeter"], XMeter);
