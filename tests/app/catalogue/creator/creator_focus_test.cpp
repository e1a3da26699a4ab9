#include "creator_test_support.h"

#include "ui/page_scroll_body.h"
#include "support/user_input.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>

using app::services::UploadItemStatus;

namespace app::testing {
namespace {

class CreatorFocusTest : public CreatorPageTest {
protected:
    // The titles of the back end's catalogue.
    QStringList storedTitles()
    {
        QStringList titles;
        auto result = control("GET", "/wallpapers?limit=100");
        const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
                                    .object()
                                    .value(QStringLiteral("data"))
                                    .toArray();
        for (const auto& value : list) {
            titles.append(value.toObject().value(QStringLiteral("title")).toString());
        }
        return titles;
    }

    // Keys typed on the keyboard: they go wherever the window's focus is.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(m_root->windowHandle(), c.toLatin1());
        }
        QCoreApplication::processEvents();
    }
};

// A user who clicks Send All and keeps typing, or types in a card while the run goes on: the run never moves the
// focus or the page, and every file goes out with the title its card showed when its turn came.
TEST_F(CreatorFocusTest, ASendRunMovesNeitherTheFocusNorThePageAndSendsTheTitlesAsShown)
{
    auto& page = openPage();
    QApplication::setActiveWindow(m_root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    const QStringList names{"north_cape", "south_bay", "east_ridge", "west_dune", "mid_fjord"};
    QStringList paths;
    for (const QString& name : names) {
        paths.append(image(name + ".png"));
    }
    dropOnZone(paths);
    ASSERT_EQ(cards().size(), 5);
    creator().removeAfterUpload().set(false);
    addFault({{"method", "POST"}, {"path", "/wallpapers"}, {"delay_ms", 2500}, {"times", 5}});

    // At the bottom of the page, Send All is clicked.
    auto* body = page.body();
    QCoreApplication::processEvents();
    body->scrollTo(body->maxOffset());
    ASSERT_GT(body->offset(), 0);
    const int bottom = body->offset();
    test_support::clickAtCentre(bar().sendButton());
    ASSERT_TRUE(creator().sending().value());

    const auto noTitleHasFocus = [&]() -> ::testing::AssertionResult {
        for (auto* card : cards()) {
            if (card->titleField()->hasFocus()) {
                return ::testing::AssertionFailure()
                    << "the title field of " << card->titleField()->text().toStdString() << " took the focus";
            }
        }
        return ::testing::AssertionSuccess();
    };
    // Typing meanwhile reaches no card.
    for (int i = 0; i < 4; ++i) {
        pump(300);
        EXPECT_TRUE(noTitleHasFocus());
        EXPECT_EQ(body->offset(), bottom);
        type("ZZZ");
    }

    // The user clicks into the fourth card, still pending, and adds to its title; its turn comes while they type.
    auto* fourth = cards()[3]->titleField();
    ASSERT_EQ(creator().items().value()[3]->status, UploadItemStatus::pending);
    body->scrollTo(fourth->mapTo(body->widget(), QPoint(0, 0)).y() - 40);
    const int atFourth = body->offset();
    test_support::clickAtCentre(fourth);
    ASSERT_TRUE(fourth->hasFocus());
    QTest::keyClick(m_root->windowHandle(), Qt::Key_End);
    type(" Bay");
    ASSERT_TRUE(waitFor([&] { return creator().items().value()[3]->status != UploadItemStatus::pending; },
                        std::chrono::seconds(10)));
    const QString shownAtItsTurn = fourth->text();
    EXPECT_TRUE(shownAtItsTurn.startsWith("West Dune Bay")) << shownAtItsTurn.toStdString();
    EXPECT_FALSE(fourth->hasFocus());
    EXPECT_TRUE(noTitleHasFocus());
    EXPECT_EQ(body->offset(), atFourth);
    type("QQQ");
    EXPECT_TRUE(noTitleHasFocus());

    ASSERT_TRUE(waitFor([&] { return !creator().sending().value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(creator().successCount(), 5);
    EXPECT_EQ(body->offset(), atFourth);
    QStringList sent;
    for (const auto& item : creator().items().value()) {
        sent.append(item->title);
    }
    EXPECT_EQ(sent, QStringList({"North Cape", "South Bay", "East Ridge", shownAtItsTurn, "Mid Fjord"}));
    const QStringList stored = storedTitles();
    for (const QString& title : sent) {
        EXPECT_TRUE(stored.contains(title)) << title.toStdString();
    }
    for (const QString& title : stored) {
        EXPECT_FALSE(title.contains("ZZZ") || title.contains("QQQ")) << title.toStdString();
    }
}

} // namespace
} // namespace app::testing
