/*
 * Copies each channel definition's caption and unit into the panel row at that definition's
 * channel index.
 */
#include "viewer/ChannelCatalogue.h"

#include "core/ChannelTable.h"
#include "viewer/MainWindowView.h"

namespace skarna {

void applyCatalogue(ChannelPanel& panel) {
    for (const ChannelDefinition& entry : channelDefinitions()) {
        ChannelRow& row = panel.rows[static_cast<std::size_t>(entry.channel)];
        if (entry.caption) row.caption = entry.caption;
        // The unit is tested by its first character, so an empty unit leaves the row's unit text
        // unchanged.
        if (*entry.unit) row.unitText = entry.unit;
    }
}

}  // namespace skarna
