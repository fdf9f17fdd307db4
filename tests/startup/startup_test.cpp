/*
 * Checks the program from its start up to the point of login: which windows are up, how the login
 * window looks, what its password box takes and which ways out it refuses or allows. Each test
 * builds its own StartupWindows, calls start() and then works on the widgets with simulated input
 * or direct calls. Several tests turn on mayCloseLogin(), which is false after the start and
 * becomes true once leaving has been decided. A small receiver object takes the desktop's place
 * for mail links, and the moc file included at the end supplies the code its slot needs.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QUrl>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

#include "platform/controls.h"
#include "register/register_window.h"
#include "register/form_error_window.h"
#include "register/busy_window.h"
#include "startup/banner.h"
#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "support/db_fixture.h"
#include "support/project_version.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// Receives the "mailto:" links that the program hands to the desktop.
class MailCatcher : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by its name, so "open" has to remain a slot that takes a QUrl, in a
    // class with Q_OBJECT.
    MailCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    // The handler is registered for the whole application, so it is taken back here and does not
    // reach into later tests.
    ~MailCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> opened;

public slots:
    // Only stores the link, so no mail program starts during the test.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(Startup, RegisterWindowDisabledBeneathTheLoginWindowWhichListsTheDatabases)
{
    StartupWindows w;
    // Written with the later year first, so the sorted list expected below cannot come from the
    // order in which the files were made.
    writeDatabase(w.dataDir() + "2007.dbx", "tajne", {});
    writeDatabase(w.dataDir() + "2006.dbx", "tajne", {});
    w.start();

    EXPECT_TRUE(w.registerWindow().isVisible());
    EXPECT_FALSE(w.registerWindow().isEnabled());
    EXPECT_EQ(w.registerWindow().activePage(), RegisterWindow::AddTab);
    // The page and the pressed side button are read separately and must agree from the start.
    EXPECT_EQ(w.registerWindow().pressedSideButton(), RegisterWindow::AddTab);
    EXPECT_TRUE(w.loginWindow().isVisible());
    EXPECT_FALSE(w.program->formErrors().isVisible());
    EXPECT_FALSE(w.newDatabaseWindow().isVisible());
    EXPECT_FALSE(w.busyWindow().isVisible());

    EXPECT_FALSE(w.mayCloseLogin());
    EXPECT_FALSE(w.fullAccess());
    // The list already has 2007.dbx selected, but a selection alone opens nothing: the name stays
    // empty until a login.
    EXPECT_EQ(w.databaseFileName(), "");
    EXPECT_EQ(w.state.programDir, w.dir.path());

    auto* databases = control<platform::ChoiceBox>(w.loginWindow(), "ComboBox1");
    EXPECT_EQ(databases->items(), QStringList({"2006.dbx", "2007.dbx"}));
    EXPECT_EQ(databases->currentText(), "2007.dbx");
    EXPECT_EQ(w.registerWindow().findChild<QLabel*>("labelx")->text(), "");
    EXPECT_EQ(w.registerWindow().findChild<QLabel*>("xxx")->text(), "xxx");
}

TEST(Startup, LoginWindowLooksAsDesigned)
{
    StartupWindows w;
    w.start();
    LoginWindow& login = w.loginWindow();

    EXPECT_EQ(login.windowTitle(), QStringLiteral("Okno powitalne"));
    const Qt::WindowFlags flags = login.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    // With no close button in the frame, the window's own buttons are the visible way out.
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));

    // The version and its date as project() and KORVEL_RELEASE_DATE declare them, the date written the Polish way.
    const QDate released = QDate::fromString(projectReleaseDate(), Qt::ISODate);
    // An invalid date would format as an empty text, so the two sources are checked before the
    // label is compared with them.
    ASSERT_TRUE(released.isValid());
    ASSERT_FALSE(projectVersion().isEmpty());
    // The date is turned from ISO order to day first: 2001-02-03 would read "z 03.02.2001 r.".
    EXPECT_EQ(control<QLabel>(login, "versionLabel")->text(),
              QStringLiteral("Wersja : %1 z %2 r.").arg(projectVersion(), released.toString("dd.MM.yyyy")));
    EXPECT_EQ(control<QLabel>(login, "contactCaption")->text(), QStringLiteral("Kontakt : "));
    auto* link = control<QLabel>(login, "Label9");
    EXPECT_EQ(link->text(), QString::fromUtf8(KORVEL_CONTACT_ADDRESS));
    // The link is a label, so the hand cursor and the blue text are what show that it can be
    // clicked.
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));

    auto* password = control<QLineEdit>(login, "Edit1");
    EXPECT_EQ(password->maxLength(), 10);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), '*');
    // The user can type the password at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    EXPECT_EQ(QApplication::focusWidget(), password);

    QStringList labels;
    for (const QLabel* label : login.findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("Baza : ")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Hasło : ")));

    // The two arrays run in parallel, names[i] carrying captions[i]. The ampersand marks the Alt
    // letter: Z for "Zaloguj" and M for "Zamknij", which keeps the two apart.
    const char* names[] = {"Button1", "Button3", "Button2"};
    const QString captions[] = {"&Zaloguj", "Za&mknij", ">"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(control<QPushButton>(login, names[i])->text(), captions[i]);
    EXPECT_TRUE(control<QPushButton>(login, "Button1")->isDefault());
    // Every control of the row lies inside the window and beside the previous one, none covering another.
    int right = -1;
    for (const char* name : {"ComboBox1", "Edit1", "Button1", "Button3", "Button2"}) {
        QWidget* widget = control<QWidget>(login, name);
        // mapTo() gives the place within the login window even if the control sits in a nested
        // container. right() is the last column covered, so controls that touch still pass: one at
        // 10 with a width of 20 ends at 29, and the next may start at 30.
        const QRect place(widget->mapTo(&login, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(login.rect().contains(place)) << widget->objectName().toStdString();
        EXPECT_GT(place.left(), right) << widget->objectName().toStdString();
        right = place.right();
    }
}

TEST(Startup, BannerIsTwoColoursAndShowsTheName)
{
    StartupWindows w;
    w.start();
    auto* banner = control<Banner>(w.loginWindow(), "Image1");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->size(), QSize(444, 40));
    // Counts the pixels of the drawn banner by colour. Exactly two colours also means that the
    // letters have no blended edges, as smoothing would add shades in between.
    const QImage image = banner->grab().toImage();
    std::map<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++colours[image.pixel(x, y)];
    EXPECT_EQ(colours.size(), 2u);
    // The lettering covers a visible part, not a stray pixel.
    int fewest = image.width() * image.height();
    // The start value is the total number of pixels, which no count can exceed. At 444 by 40 that
    // is 17760, so the limit of 200 asks for a little over one percent.
    for (const auto& [colour, count] : colours)
        fewest = std::min(fewest, count);
    EXPECT_GT(fewest, 200);
}

TEST(Startup, PasswordBoxDropsWhatTheDatabaseCannotHold)
{
    StartupWindows w;
    w.start();
    auto* password = control<QLineEdit>(w.loginWindow(), "Edit1");
    // The Cyrillic letter in the middle and the Chinese one at the end are dropped singly, while
    // the Polish letters typed after the first of them still arrive.
    retype(password, QStringLiteral("zaż\u0416ółć\u4e2d"));
    EXPECT_EQ(password->text(), QStringLiteral("zażółć"));
    // Twelve digits are typed and the first ten stay; the surplus is ignored and does not push out
    // earlier ones.
    retype(password, QStringLiteral("0123456789AB"));
    EXPECT_EQ(password->text(), QStringLiteral("0123456789"));
}

TEST(Startup, CloseRequestsAreRefusedBeforeALogin)
{
    StartupWindows w;
    w.start();
    LoginWindow& login = w.loginWindow();

    // close() returns false when the window turns the request down. Escape is tried separately
    // below, as another way of asking.
    EXPECT_FALSE(login.close());
    EXPECT_TRUE(login.isVisible());
    QTest::keyClick(&login, Qt::Key_Escape);
    EXPECT_TRUE(login.isVisible());
    EXPECT_FALSE(w.registerWindow().isEnabled());
    EXPECT_FALSE(w.mayCloseLogin());
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST(Startup, ZamknijEndsTheProgram)
{
    StartupWindows w;
    w.start();
    // The spy must be connected before the click, or it would miss the signal. A count of exactly
    // 1 also rules out a second closing.
    QSignalSpy closed(&w.registerWindow(), &RegisterWindow::closed);

    QTest::mouseClick(control<QPushButton>(w.loginWindow(), "Button3"), Qt::LeftButton);

    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(w.registerWindow().isVisible());
    // Leaving this way permits the login window to close without granting any access to the data.
    EXPECT_TRUE(w.mayCloseLogin());
    EXPECT_FALSE(w.fullAccess());
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST(Startup, CloseModesDecideTheWayOut)
{
    StartupWindows w;
    w.start();
    struct Case
    {
        int mode;
        bool result;
    };
    // Mode 1 is the only one of these that permits closing. It comes first on purpose for the
    // check: mayCloseLogin() is then true, so mode 0 must set it back to false rather than leave
    // it alone.
    for (const Case c : {Case{1, true}, Case{0, false}, Case{3, false}, Case{-1, false}}) {
        EXPECT_EQ(w.loginWindow().decideClose(c.mode), c.result) << c.mode;
        EXPECT_EQ(w.mayCloseLogin(), c.result) << c.mode;
    }
    // decideClose() only settles the answer; even after mode 1 the window itself stays open.
    EXPECT_TRUE(w.loginWindow().isVisible());
}

TEST(Startup, ContactLinkOpensAMailWithTheSubject)
{
    StartupWindows w;
    w.start();
    // Has to exist before the click, so that the link reaches it and not the desktop.
    MailCatcher mail;

    auto* link = control<QLabel>(w.loginWindow(), "Label9");
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());

    // Ends the test when nothing was caught, because first() must not be called on an empty list.
    ASSERT_EQ(mail.opened.size(), 1);
    const QString expected = QStringLiteral("mailto:") + QString::fromUtf8(KORVEL_CONTACT_ADDRESS) +
                             QStringLiteral("?subject=Korvel - pytanie.");
    // The subject contains spaces, which a URL may carry as %20, so the link is compared as a URL,
    // as text and by its decoded query, where the spaces must read as plain ones.
    EXPECT_EQ(mail.opened.first(), QUrl(expected));
    EXPECT_EQ(mail.opened.first().toString(), expected);
    EXPECT_EQ(mail.opened.first().query(QUrl::FullyDecoded), QStringLiteral("subject=Korvel - pytanie."));
    EXPECT_TRUE(w.loginWindow().isVisible());
}

#include "startup_test.moc"
