// The pending request found from the changed rows alone equals a scan of the whole list, over
// random edits of lists that share their rows: rows arriving, changing, leaving, answered.
#include "feature/chat/controller/interactive_input/interactive_session_registry.h"
#include "feature/chat/controller/interactive_input/pending_request_scan.h"

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using namespace osvara::chat;

namespace {

// Ties the row and its request to one number: id 7 gives row m7 and request ask-7. An empty status
// gives a row without metadata, which a scan must pass over.
ChatMessage rowOf(int id, const QString &status)
{
    ChatMessage row;
    row.id = u"m"_s + QString::number(id);
    if (!status.isEmpty()) {
        MessageMetadata metadata;
        InteractiveRequestData request;
        request.requestId = u"ask-"_s + QString::number(id);
        request.status = status;
        // The request is complete before it is assigned, and the metadata before it goes into the
        // row, so the row gets the finished values.
        metadata.interactiveRequest = request;
        row.metadata = metadata;
    }
    return row;
}

// The first two percentages share one roll of 0 to 99 and what is left goes to removal: 80 and 10
// leave 10. The third is rolled separately for each new row.
struct EditCase {
    const char *name;
    int appendPercent;  // a row arrives at the end
    int replacePercent; // a row changes (the rest: a row leaves)
    int requestPercent; // a new or changed row carries a request
};

class PendingRequestScanTest : public ::testing::TestWithParam<EditCase> {};

// The scan object lives through all steps of a seed and is given the list after every edit. Its
// answer is compared each time with activeInteractiveRequest, which serves as the reference.
TEST_P(PendingRequestScanTest, EqualsTheWholeScan)
{
    const EditCase c = GetParam();
    const QStringList statuses{u"pending"_s, u"declined"_s, u"superseded"_s};
    int found = 0;
    // Fixed seeds make a failure repeatable, and the message names the seed and step to return to.
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const auto someRow = [&](int id) {
            return rowOf(id, pick(0, 99) < c.requestPercent ? statuses.at(pick(0, 2)) : QString());
        };
        PendingRequestScan scan;
        SharedRows rows;
        // Counts up for replacements as well as for new rows, so within a seed no id returns and a
        // stale result can't match by accident.
        int next = 0;
        for (int step = 0; step < 150; ++step) {
            // An empty list gets a row whatever the roll, since there is nothing to replace or
            // remove. Within the removal share, steps 39, 79 and 119 copy the list instead.
            const int roll = pick(0, 99);
            if (rows.isEmpty() || roll < c.appendPercent)
                rows.append(someRow(next++));
            else if (roll < c.appendPercent + c.replacePercent)
                rows.replace(pick(0, int(rows.size() - 1)), someRow(next++));
            else if (step % 40 == 39)
                rows = SharedRows(rows.toList()); // the same rows, copied: none shared
            else
                rows.removeAt(pick(0, int(rows.size() - 1)));
            const auto expected = activeInteractiveRequest(rows);
            // An ASSERT ends the test at the first difference, as later steps would build on a
            // scan that is already wrong.
            ASSERT_EQ(scan.update(rows), expected) << c.name << ", seed " << seed << ", step " << step;
            found += expected ? 1 : 0;
        }
    }
    // If no step had a pending request, both sides would be empty throughout and the comparison
    // would prove nothing.
    EXPECT_GT(found, 0) << "no step had a pending request";
}

INSTANTIATE_TEST_SUITE_P(Edits, PendingRequestScanTest,
                         ::testing::Values(EditCase{"rows arriving", 80, 10, 20},
                                           EditCase{"rows changing", 30, 60, 40},
                                           EditCase{"rows leaving", 40, 10, 30},
                                           EditCase{"requests answered in place", 20, 70, 90}),
                         [](const ::testing::TestParamInfo<EditCase> &param) {
                             // Test names may hold only letters, digits and underscores, so "rows
                             // arriving" becomes rows_arriving. The cast matters because isalnum
                             // is undefined for a negative char.
                             std::string name = param.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
