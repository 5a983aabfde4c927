/*
 * Answers, for a property number, how the property is to be shown: its kind of field, section,
 * label, tooltip and fixed choices. The data sits in a table of rows; on the first query Tables
 * expands it into arrays indexed by property, section or list number, and the getters read those
 * arrays. Texts are looked up at that moment and kept, so the text tables must be ready before the
 * first query, and a later change of language does not show here. Row heights and the password
 * test stand outside the table.
 */
#include "gui/editors/XPropertyCatalogue.h"

#include "text/XTextTables.h"

namespace XPropertyCatalogue
{
namespace
{
    // Marks a missing text row in two places: a property without a tooltip, and the section title
    // that has no GUI row.
    constexpr int none = -1;

    /** One catalogue line: a property or a run of properties sharing everything but the number. */
    struct Row
    {
        // Both ends are included, and both must stay below numProperties, as they index the arrays
        // unchecked. A line for one property has the same number twice.
        int first, last;
        int kind, section;
        // A row in the GUI texts; hintRow indexes the separate hint texts, so equal numbers in the
        // two columns are unrelated.
        int labelRow;
        // Null and an empty suffix differ: an empty one leaves the label as it is, null adds a
        // number worked out from the property.
        const char* labelSuffix;
        int hintRow;
        const char* hintSuffix;
        // singleOnly is turned round when the descriptor is built, so true here becomes false
        // there.
        bool advancedOnly, singleOnly;
        int fixedList;
    };

    // Words for the two flag columns. adv and single are both true, so the column decides what a
    // flag means: adv written in the second one would compile and mean single only.
    constexpr bool adv = true, single = true, no = false;

    // kind, section, label row and suffix, hint row and suffix, advanced, single only, fixed list
    const Row rows[] = {
        // single-line text
        { 1, 1, stringText, 0, 114, "", 44, "", no, no, 0 },
        { 2, 2, stringText, 0, 115, "", 45, "", adv, no, 0 },
        { 13, 13, stringText, 28, 131, "", 56, "", adv, no, 0 },
        { 14, 14, stringText, 28, 130, "", 57, "", adv, no, 0 },
        { 15, 15, stringText, 28, 129, "", 58, "", adv, no, 0 },
        { 20, 20, stringText, 1, 134, "", 63, "", no, no, 0 },
        { 21, 21, stringText, 29, 135, "", 64, "", no, no, 0 },
        { 23, 23, stringText, 19, 138, "", 66, "", no, no, 0 },
        { 24, 24, stringText, 19, 139, "", 67, "", no, no, 0 },
        { 25, 25, stringText, 19, 140, "", 68, "", no, no, 0 },
        { 26, 26, stringText, 19, 141, "", 69, "", no, no, 0 },
        { 34, 34, stringText, 22, 147, "", 75, "", no, no, 0 },
        { 35, 35, stringText, 21, 148, "", 76, "", no, no, 0 },
        { 36, 36, stringText, 21, 149, "", 77, "", no, no, 0 },
        { 37, 37, stringText, 21, 150, "", 78, "", no, no, 0 },
        { 38, 38, stringText, 22, 151, "", 79, "", no, no, 0 },
        { 39, 39, stringText, 22, 447, "", 80, "", no, no, 0 },
        { 40, 40, stringText, 22, 559, "", 81, "", no, no, 0 },
        { 42, 42, stringText, 1, 152, "", 82, "", no, no, 0 },
        { 69, 69, stringText, 27, 829, "", 191, "", no, no, 0 },
        { 70, 70, stringText, 27, 164, "", 93, "", no, no, 0 },
        { 73, 73, stringText, 20, 112, "", 96, "", no, no, 0 },
        { 74, 74, stringText, 20, 150, "", 97, "", no, no, 0 },
        { 90, 90, stringText, 19, 535, "", 113, "", no, no, 0 },
        { 91, 91, stringText, 19, 536, "", 114, "", no, no, 0 },
        { 92, 92, stringText, 19, 537, "", 115, "", no, no, 0 },
        { 137, 137, stringText, 32, 559, "", 137, "", no, single, 0 },
        { 138, 138, stringText, 32, 429, "", 138, "", no, no, 0 },
        { 144, 144, stringText, 19, 473, "", 144, "", no, no, 0 },
        { 146, 146, stringText, 33, 539, "", 146, "", no, no, 0 },
        { 155, 155, stringText, 34, 574, "", 155, "", no, single, 0 },
        { 156, 156, stringText, 34, 490, "", 156, "", no, single, 0 },
        { 157, 157, stringText, 34, 572, "", 157, "", no, single, 0 },
        { 162, 162, stringText, 28, 559, "", 162, "", no, no, 0 },
        { 168, 168, stringText, 19, 835, "", 189, "", no, no, 0 },
        { 169, 169, stringText, 19, 836, "", 189, "", no, no, 0 },
        { 171, 171, stringText, 19, 473, "", 144, "", no, no, 0 },
        { 172, 172, stringText, 27, 837, "", 190, "", no, no, 0 },
        { 195, 195, stringText, 21, 886, "", 208, "", no, single, 0 },
        // multi-line text
        { 33, 33, multilineText, 13, 146, "", 74, "", no, no, 0 },
        { 78, 78, multilineText, 14, 296, "", 101, "", no, no, 0 },
        { 79, 79, multilineText, 14, 297, "", 102, "", no, no, 0 },
        { 83, 83, multilineText, 29, 529, "", 106, "", no, no, 0 },
        // 32-bit numbers
        { 0, 0, int32Number, 0, 113, "", 43, "", adv, no, 0 },
        { 3, 3, int32Number, 2, 116, "", 46, "", no, no, 0 },
        { 4, 4, int32Number, 2, 117, "", 46, "", no, no, 0 },
        { 5, 5, int32Number, 2, 118, "", 47, "", no, no, 0 },
        { 6, 6, int32Number, 2, 119, "", 47, "", no, no, 0 },
        { 16, 16, int32Number, 28, 126, "", 59, "", adv, no, 0 },
        { 17, 17, int32Number, 28, 127, "", 60, "", adv, no, 0 },
        { 18, 18, int32Number, 28, 128, "", 61, "", adv, no, 0 },
        { 29, 29, int32Number, 15, 142, "", 70, "", no, no, 0 },
        { 60, 60, int32Number, 24, 692, "", 92, "", adv, no, 0 },
        { 139, 139, int32Number, 32, 430, "", 139, "", no, no, 0 },
        { 159, 159, int32Number, 36, 653, "", 159, "", no, no, 0 },
        { 173, 173, int32Number, 14, 839, "", 192, "", no, no, 0 },
        { 174, 174, int32Number, 14, 840, "", 193, "", no, no, 0 },
        { 178, 178, int32Number, 39, 848, "", 196, "", no, single, 0 },
        // colours
        { 7, 7, colour, 3, 121, "", 48, "", no, no, 0 },
        { 8, 8, colour, 3, 395, "", 49, "", no, no, 0 },
        { 9, 9, colour, 3, 120, "", 50, "", no, no, 0 },
        { 30, 30, colour, 15, 143, "", 71, "", no, no, 0 },
        { 41, 41, colour, 22, 796, "", 184, "", adv, no, 0 },
        { 76, 76, colour, 16, 143, "", 99, "", no, no, 0 },
        { 77, 77, colour, 16, 762, "", 100, "", no, no, 0 },
        { 82, 82, colour, 14, 758, "", 105, "", no, no, 0 },
        { 93, 93, colour, 17, 760, "", 116, "", no, no, 0 },
        { 94, 94, colour, 17, 761, "", 117, "", no, no, 0 },
        { 153, 153, colour, 35, 649, "", 153, "", no, no, 0 },
        // choices with a number
        { 10, 10, numberChoice, 4, 122, "", 51, "", no, no, 0 },
        { 11, 11, numberChoice, 4, 123, "", 52, "", no, no, 0 },
        { 12, 12, numberChoice, 5, 124, "", 53, "", no, no, 0 },
        { 22, 22, numberChoice, 3, 136, "", 65, "", no, no, 1 },
        { 43, 43, numberChoice, 23, 200, "", 83, "", no, no, 0 },
        { 71, 71, numberChoice, 31, 208, "", 94, "", no, no, 8 },
        { 75, 75, numberChoice, 16, 295, "", 98, "", no, no, 2 },
        { 85, 85, numberChoice, 12, 531, "", 108, "", no, no, 3 },
        { 86, 86, numberChoice, 12, 322, "", 109, "", no, no, 4 },
        { 87, 87, numberChoice, 12, 324, "", 110, "", no, no, 5 },
        { 88, 88, numberChoice, 12, 325, "", 111, "", no, no, 6 },
        { 89, 89, numberChoice, 12, 400, "", 112, "", no, no, 7 },
        { 96, 96, numberChoice, 7, 333, "", 119, "", no, no, 9 },
        { 97, 97, numberChoice, 7, 334, "", 120, "", no, no, 10 },
        { 98, 98, numberChoice, 7, 335, "", 121, "", no, no, 10 },
        { 99, 99, numberChoice, 7, 336, "", 122, "", no, no, 10 },
        { 100, 100, numberChoice, 8, 330, "", 123, "", no, no, 10 },
        { 101, 101, numberChoice, 9, 330, "", 124, "", no, no, 10 },
        { 102, 102, numberChoice, 8, 331, "", 125, "", no, no, 10 },
        { 103, 103, numberChoice, 9, 331, "", 126, "", no, no, 10 },
        { 104, 104, numberChoice, 8, 332, "", 127, "", no, no, 10 },
        { 105, 105, numberChoice, 9, 332, "", 128, "", no, no, 10 },
        { 106, 106, numberChoice, 8, 327, "", 129, "", no, no, 11 },
        { 107, 107, numberChoice, 9, 327, "", 130, "", no, no, 11 },
        { 108, 108, numberChoice, 8, 339, "", 131, "", no, no, 10 },
        { 109, 109, numberChoice, 9, 339, "", 132, "", no, no, 10 },
        { 110, 110, numberChoice, 8, 340, "", 133, "", no, no, 10 },
        { 111, 111, numberChoice, 9, 340, "", 134, "", no, no, 10 },
        { 140, 140, numberChoice, 32, 431, "", 140, "", no, no, 12 },
        { 143, 143, numberChoice, 19, 472, "", 143, "", no, no, 13 },
        { 167, 167, numberChoice, 6, 756, "", 167, "", no, no, 0 },
        { 170, 170, numberChoice, 19, 472, "", 143, "", no, no, 13 },
        { 175, 175, numberChoice, 14, 849, "", 197, "", no, no, 14 },
        { 176, 176, numberChoice, 39, 845, "", 194, "", no, no, 15 },
        { 180, 180, numberChoice, 11, 861, "", 204, "", no, no, 0 },
        { 181, 181, numberChoice, 11, 862, "", 204, "", no, no, 0 },
        { 182, 182, numberChoice, 11, 863, "", 204, "", no, no, 0 },
        { 183, 183, numberChoice, 4, 875, "", 204, "", no, no, 10 },
        { 184, 184, numberChoice, 4, 876, "", 204, "", no, no, 10 },
        { 185, 185, numberChoice, 4, 877, "", 204, "", no, no, 10 },
        { 186, 186, numberChoice, 4, 878, "", 204, "", no, no, 10 },
        { 187, 187, numberChoice, 4, 879, "", 204, "", no, no, 10 },
        { 188, 188, numberChoice, 4, 880, "", 204, "", no, no, 10 },
        { 189, 189, numberChoice, 4, 877, "", 204, "", no, no, 10 },
        { 190, 190, numberChoice, 4, 878, "", 204, "", no, no, 10 },
        { 191, 191, numberChoice, 4, 881, "", 204, "", no, no, 10 },
        { 192, 192, numberChoice, 4, 882, "", 204, "", no, no, 10 },
        { 193, 193, numberChoice, 4, 883, "", 204, "", no, no, 10 },
        { 194, 194, numberChoice, 4, 884, "", 204, "", no, no, 10 },
        // choices with a text
        { 27, 27, textChoice, 19, 141, "", 69, "", no, no, 0 },
        { 28, 28, textChoice, 12, 780, "", 173, "", no, no, 17 },
        { 112, 112, textChoice, 37, 693, "", 135, "", no, no, 0 },
        { 113, 120, textChoice, 10, 338, nullptr, 136, "", no, no, 0 },   // "Card Slot " and the slot number
        { 121, 136, textChoice, 10, 338, nullptr, none, "", no, no, 0 },
        { 161, 161, textChoice, 10, 657, "", 161, "", no, no, 0 },
        { 164, 164, textChoice, 38, 718, "", 164, "", no, single, 16 },
        { 165, 165, textChoice, 38, 719, "", 165, "", no, single, 16 },
        { 166, 166, textChoice, 38, 720, "", 166, "", no, single, 16 },
        // yes or no
        { 32, 32, booleanChoice, 18, 145, "", 73, "", no, no, 0 },
        { 72, 72, booleanChoice, 31, 399, "", 95, "", no, no, 0 },
        // check boxes
        { 95, 95, checkBox, 19, 763, "", 118, "", no, no, 0 },
        { 141, 141, checkBox, 32, 450, "", 141, "", no, no, 0 },
        { 142, 142, checkBox, 32, 646, "", 142, "", no, no, 0 },
        { 147, 147, checkBox, 33, 540, "", 147, "", no, no, 0 },
        { 148, 148, checkBox, 33, 542, "", 148, "", no, no, 0 },
        { 149, 149, checkBox, 33, 543, "", 149, "", no, no, 0 },
        { 150, 150, checkBox, 33, 541, "", 150, "", no, no, 0 },
        { 151, 151, checkBox, 27, 561, "", 151, "", no, no, 0 },
        { 152, 152, checkBox, 27, 562, "", 152, "", no, no, 0 },
        { 160, 160, checkBox, 36, 655, "", 160, "", no, no, 0 },
        { 163, 163, checkBox, 17, 658, "", 163, "", no, no, 0 },
        { 179, 179, checkBox, 14, 859, "", 201, "", no, no, 0 },
        // files
        { 31, 31, file, 30, 144, "", 72, "", no, no, 0 },
        { 80, 80, file, 14, 527, "", 103, "", no, no, 0 },
        { 81, 81, file, 14, 528, "", 104, "", no, no, 0 },
        { 84, 84, file, 29, 530, "", 107, "", no, no, 0 },
        { 154, 154, file, 35, 650, "", 154, "", no, no, 0 },
        // actions
        { 145, 145, actionButton, 32, 470, "", 145, "", no, single, 0 },
        { 158, 158, actionButton, 34, 573, "", 158, "", no, single, 0 },
        { 177, 177, actionButton, 39, 846, "", 195, "", no, single, 0 },
        { 19, 19, actionList, 28, 627, "", 62, "", no, single, 0 },
        // usage bars: per core (sections 25 and 26) and of the selected module (24)
        { 44, 44, usageBar, 25, 160, "", 84, "1.", no, no, 0 },
        { 45, 45, usageBar, 26, 160, "", 84, "2.", no, no, 0 },
        { 46, 46, usageBar, 25, 161, "A", 85, "1.", no, no, 0 },
        { 47, 47, usageBar, 26, 161, "A", 85, "2.", no, no, 0 },
        { 48, 48, usageBar, 25, 161, "B", 86, "1.", no, no, 0 },
        { 49, 49, usageBar, 26, 161, "B", 86, "2.", no, no, 0 },
        { 50, 50, usageBar, 25, 162, "A", 87, "1.", no, no, 0 },
        { 51, 51, usageBar, 26, 162, "A", 87, "2.", no, no, 0 },
        { 52, 52, usageBar, 25, 162, "B", none, "", no, no, 0 },
        { 53, 53, usageBar, 26, 162, "B", none, "", no, no, 0 },
        { 54, 54, usageBar, 25, 722, "A", none, "", no, no, 0 },
        { 55, 55, usageBar, 26, 722, "A", none, "", no, no, 0 },
        { 56, 56, usageBar, 25, 722, "B", none, "", no, no, 0 },
        { 57, 57, usageBar, 26, 722, "B", none, "", no, no, 0 },
        { 58, 58, usageBar, 25, 163, "", none, "", no, no, 0 },
        { 59, 59, usageBar, 26, 163, "", none, "", no, no, 0 },
        { 61, 61, usageBar, 24, 160, "", 88, "", no, no, 0 },
        { 62, 62, usageBar, 24, 161, "A", 89, "", no, no, 0 },
        { 63, 63, usageBar, 24, 161, "B", 90, "", no, no, 0 },
        { 64, 64, usageBar, 24, 162, "A", 91, "", no, no, 0 },
        { 65, 65, usageBar, 24, 162, "B", none, "", no, no, 0 },
        { 66, 66, usageBar, 24, 722, "A", none, "", no, no, 0 },
        { 67, 67, usageBar, 24, 722, "B", none, "", no, no, 0 },
        { 68, 68, usageBar, 24, 163, "", none, "", no, no, 0 },
    };

    // GUI rows of the section titles; -1 for the untranslated "SuperUser"
    constexpr std::array<int, numSections> sectionTitleRows {
        90, 111, 91, 92, 93, 94, 755, 326, 328, 329, 337, 860, 323, 112, 294, 95, 293, 759, 96, 98,
        292, 99, 100, 694, 101, 102, 102, 104, 106, 109, 97, 207, 427, 538, 571, 648, none, 695, 717, 844
    };

    struct Tables
    {
        // Indexed by property number. If two rows named the same number, the later would replace
        // descriptor and label, but the earlier tooltip would stay when the later row has none.
        std::array<Descriptor, numProperties> descriptors;
        std::array<juce::String, numProperties> labels, tooltips;
        std::array<juce::String, numSections> sectionTitles;
        // Slot 0 stays empty for rows without a fixed list; buildFixedLists fills 1 to 17. A list
        // 18 would need a larger array, since the index is not checked.
        std::array<ChoiceList, 18> fixedLists;

        Tables()
        {
            for (const auto& row : rows)
            {
                for (int p = row.first; p <= row.last; ++p)
                {
                    // Section comes before kind here, the reverse of Row. Both are ints, so a swap
                    // would compile and put properties under the wrong sections.
                    descriptors[(size_t) p] = { row.section, row.kind, row.advancedOnly, ! row.singleOnly, row.fixedList };
                    const auto& label = XUtility::XgetGUIText (row.labelRow);
                    // The number counts from property 113: 113 - 112 gives 1, 120 gives 8, 121
                    // gives 9 and 136 gives 24, so the numbering runs on across the two card slot
                    // rows. The 112 suits this run alone; another range with a null suffix would
                    // need its own base.
                    labels[(size_t) p] = row.labelSuffix != nullptr ? label + row.labelSuffix
                                                                    : label + juce::String (p - 112);

                    // Properties 44 and 45 share hint row 84 and differ by the suffix "1." or
                    // "2."; 121 to 136 have no hint row and keep an empty tooltip.
                    if (row.hintRow != none)
                        tooltips[(size_t) p] = XUtility::XgetHintText (row.hintRow) + row.hintSuffix;
                }
            }

            // Section 36 is the one entry without a row and takes the fixed text; the others are
            // looked up.
            for (int s = 0; s < numSections; ++s)
                sectionTitles[(size_t) s] = sectionTitleRows[(size_t) s] == none
                                                ? juce::String ("SuperUser")
                                                : XUtility::XgetGUIText (sectionTitleRows[(size_t) s]);

            // Sections 25 and 26 both use GUI row 102, so without these endings their titles would
            // be the same. They must follow the loop, which assigns the titles.
            sectionTitles[25] += " (Core 1)";
            sectionTitles[26] += " (Core 2)";
            buildFixedLists();
        }

        // Keeps texts and values in step: entry i of one belongs to entry i of the other. The
        // order of the calls is the order of the list.
        void add (int list, const juce::String& text, int value)
        {
            fixedLists[(size_t) list].texts.add (text);
            fixedLists[(size_t) list].values.add (value);
        }

        // The value is the number itself, so "24" stands for 24, unlike the lists made by
        // addNoneAndCount.
        void addNumbers (int list, std::initializer_list<int> numbers)
        {
            for (auto n : numbers)
                add (list, juce::String (n), n);
        }

        /** "None" as 1, then "1" as 2 up to the count shown one higher. */
        void addNoneAndCount (int list, int count)
        {
            // The count is the value less one. With count 8 the list gets 9 entries: None is 1,
            // "1" is 2 and "8" is 9. Code that reads such a property as a count must take the one
            // off.
            add (list, "None", 1);

            for (int n = 1; n <= count; ++n)
                add (list, juce::String (n), n + 1);
        }

        // The literals become juce::String from plain char pointers, which JUCE expects to be
        // 7-bit ASCII; an accented text would need another way in. These texts do not go through
        // the text lookup.
        void addTexts (int list, std::initializer_list<std::pair<const char*, int>> items)
        {
            for (const auto& item : items)
                add (list, item.first, item.second);
        }

        // The first argument is the number used in the last column of the rows. Values are written
        // out and not taken from the position, so entries can be reordered without changing what a
        // value means; renumbering one changes it for each property that uses the list.
        void buildFixedLists()
        {
            addNumbers (1, { 7, 8, 9, 10, 12, 14, 15, 16, 20, 24, 32, 48, 72 });
            addNumbers (2, { 8, 12, 16, 24, 32 });
            // Lists 3 to 7 serve properties 85 to 89, in that order.
            addTexts (3, { { "Text Label Button", 1 }, { "Image Button", 2 } });
            // Related forms stand together whatever their values: the second entry has value 9,
            // and value 1 comes seventh.
            addTexts (4, { { "Vertical Slider", 2 }, { "Vertical Custom Slider", 9 }, { "Horizontal Slider", 3 },
                           { "Horizontal Custom Slider", 10 }, { "Compact Dial", 8 }, { "Text Dial", 4 },
                           { "Round Dial", 1 }, { "Custom Round Dial", 11 }, { "Up/Down Dial", 5 },
                           { "Up/Donn Dial with Scale", 6 }, { "Option Box", 7 }, { "Radio Button", 12 } });
            addTexts (5, { { "Vertical Meter", 1 }, { "Horizontal Meter", 2 }, { "Vertical Peak Meter", 3 },
                           { "Horizontal Peak Meter", 4 } });
            // Grouped as push, toggle and momentary, so the values jump: the push group has 1, 2,
            // 3, 7 and 9, the toggle group 4, 5, 6, 8 and 10, and the momentary group 11 to 13.
            addTexts (6, { { "Push/Action Button", 1 }, { "Colour Push/Action Button", 2 },
                           { "Round Colour Push/Action Button", 3 }, { "Image Push/Action Button", 7 },
                           { "Custom Push/Action Button", 9 }, { "Toggle Button", 4 }, { "Colour Toggle Button", 5 },
                           { "Round Colour Toggle Button", 6 }, { "Image Toggle Button", 8 },
                           { "Custom Toggle Button", 10 }, { "Round Colour Momentary ON/OFF Button", 11 },
                           { "Image Momentary ON/OFF Button", 12 }, { "Custom Momentary ON/OFF Button", 13 } });
            // Values follow four directions by four arrow forms (none, left or up, right or down,
            // both). Upward is the third direction and the right arrow the third form, so "Upward
            // with right arrow" is 2 * 4 + 3 = 11.
            addTexts (7, { { "Horizontal line", 1 }, { "Horizontal with left arrow", 2 },
                           { "Horizontal with right arrow", 3 }, { "Horizontal with arrows", 4 },
                           { "Vertical line", 5 }, { "Vertical with up arrow", 6 }, { "Vertical with down arrow", 7 },
                           { "Vertical with arrows", 8 }, { "Upward line", 9 }, { "Upward with left arrow", 10 },
                           { "Upward with right arrow", 11 }, { "Upward with arrows", 12 }, { "Downward line", 13 },
                           { "Downward with left arrow", 14 }, { "Downward with right arrow", 15 },
                           { "Downward with arrows", 16 } });
            addNumbers (8, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
            addNoneAndCount (9, 8);
            // Shared by properties 97 to 105, 108 to 111 and 183 to 194, so a change of the count
            // reaches them all. The entry "64" has value 65.
            addNoneAndCount (10, 64);
            addNoneAndCount (11, 128);
            addTexts (12, { { "TCP/IP", 1 }, { "UDP/IP", 2 } });
            addNoneAndCount (13, 3);
            // The momentary button stands third but has value 6, so position and value part from
            // there on: Action Button is fourth with value 3.
            addTexts (14, { { "None", 1 }, { "Toggle Button", 2 }, { "Momentary ON/OFF Button", 6 },
                            { "Action Button", 3 }, { "Slider", 4 }, { "Selection List", 5 } });
            // The value is an ordinal, not the number of taps. Up to 6 it equals taps divided by
            // 128 (768 / 128 = 6), but 7 is 1024 and 10 is 4096, so that sum does not work above
            // 6.
            addTexts (15, { { "128 Taps", 1 }, { "256 Taps", 2 }, { "384 Taps", 3 }, { "512 Taps", 4 },
                            { "640 Taps", 5 }, { "768 Taps", 6 }, { "1024 Taps", 7 }, { "2048 Taps", 8 },
                            { "3072 Taps", 9 }, { "4096 Taps", 10 } });
            // Lists 16 and 17 take their texts from GUI rows, so their wording is whatever the
            // lookup gives when the tables are built.
            add (16, XUtility::XgetGUIText (269), 1);   // "Disable"
            add (16, XUtility::XgetGUIText (721), 2);   // "Enable as Master"
            add (17, XUtility::XgetGUIText (781), 1);   // "Act as toggle button"
            // Row 780 is the label of property 28 as well, so changing that text changes both the
            // label and this choice.
            add (17, XUtility::XgetGUIText (780), 2);   // "Act as action button"
        }
    };

    // A function-local static is built on the first call, and C++ makes other threads wait until
    // it is complete. Building it here and not at program start lets the text lookups run after
    // other code has set them up.
    const Tables& tables()
    {
        static const Tables built;
        return built;
    }
}

// The getters do not check their number: a property must be at least 0 and below numProperties,
// and a negative one would turn into a huge index through the cast.
const Descriptor& get (int property)                    { return tables().descriptors[(size_t) property]; }
const juce::String& getLabel (int property)             { return tables().labels[(size_t) property]; }
const juce::String& getTooltip (int property)           { return tables().tooltips[(size_t) property]; }
const juce::String& getSectionTitle (int section)       { return tables().sectionTitles[(size_t) section]; }
// Takes 0 to 17; 0 gives the empty list, so a row's list number can be passed on as it is.
const ChoiceList& getFixedList (int list)               { return tables().fixedLists[(size_t) list]; }

// Kinds not named, such as usage bars and check boxes, get 18; multi-line text and files get twice
// that, 2 * 18 = 36.
int getInitialRowHeight (int kind)
{
    switch (kind)
    {
        case multilineText:
        case file:          return 36;
        case colour:        return 20;
        case actionList:    return 136;
        default:            return 18;
    }
}

// All three are single-line text rows in section 27. The table has no column for this, so a new
// password property must be added here too.
bool isPassword (int property)
{
    return property == 69 || property == 70 || property == 172;
}
}
