// The walk that gives each node of the export's body the pages it is on (the rules are those
// of ExportedPages.h), in one pass in export order, and takes the page marks out of its text.
#pragma once

#include "automation/office/ExportTree.h"

namespace fv::office {

// Walks the body of `tree`, then its footnotes and endnotes: every node gets its pages, and
// the tree its flow, notes, last marked page and the count of content on each page.
void WalkPages(ExportTree& tree);

}  // namespace fv::office
