#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include "core/event_loop_wait.h"
#include "quorvel/drive_design/widgets/drive_spec_inputs.h"
#include "quorvel/shared/validation/email_input.h"
#include "quorvel/shared/validation/password_input.h"

namespace quorvel {
namespace {

struct TextCase {
  const char* text;
  bool expected;
};

TEST(EmailInputTest, ValidateEmailFindsAnAddressAnywhereInTheText) {
  const TextCase cases[] = {
      {"", false},
      {"jane.doe@example.com", true},
      {"jane.doe@Example.com", false},  // upper case where the domain starts: no part fits
      {"Jane Doe <jane@example.co.uk>", true},
      {"John@example.com", true},  // "ohn@example.com" fits
      {"jane@example", false},     // the domain needs a dot
      {"jane@-example.com", false},
      {"jane@exa-mple.com", true},
      {"jane@[192.168.0.1]", true},
      {"jane@[256.1.1.1]", false},
      {"\"jane_doe\"@example.com", true},
      {"\"jane doe\"@example.com", false},  // a space is not among the quoted characters
      {"plainaddress", false},
      {"a@b.c", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EmailInput::validateEmail(QString::fromUtf8(c.text)), c.expected) << c.text;
  }
}

TEST(EmailInputTest, MaskMailHidesMostOfTheLocalPart) {
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"ab@example.com", "ab@example.com"},
      {"abc@example.com", "ab*@example.com"},
      {"abcd@example.com", "ab**@example.com"},
      {"abcde@example.com", "abcd*@example.com"},
      {"abcdef@example.com", "abcd**@example.com"},
      {"a@example.com", "a@example.com"},
      {"no-at-sign", "no-at-sign"},
      {"two@at@signs", "two@at@signs"},
      {"jane.doe@Some.Domain", "jane****@Some.Domain"},
      {"ab@", "ab@"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EmailInput::maskMail(QString::fromUtf8(c.text)).toStdString(), c.masked) << c.text;
  }
}

TEST(PasswordInputTest, WeakPasswordsAndTheirChecks) {
  const TextCase weak[] = {
      {"Abcdef1!x", true},     // 9 characters with all four classes
      {"Abcdefg1!x", false},   // 10
      {"abcdefg1!x", true},    // no upper case
      {"ABCDEFG1!X", true},    // no lower case
      {"Abcdefgh!x", true},    // no digit
      {"Abcdefgh1x", true},    // no special character
      {"Abcdefg1 x", true},    // a space is no special character
      {"Abcdefg1\"x", false},  // the double quote counts
      {"Abcdefg1'x", false},   // and the single quote
      {"Abcdefg1`x", false},
      {"Abcdefg1\\x", false},
      {"Abcdefg1\xC2\xA7x", true},                       // other punctuation counts for none
      {"\xC3\x84\x62\x63\x64\x65\x66\x67\x31!x", true},  // a letter outside A-Z is no upper case
  };
  for (const auto& c : weak) {
    EXPECT_EQ(PasswordInput::isWeakPassword(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(PasswordInput::validatePassword(QString::fromUtf8(c.text)), !c.expected) << c.text;
  }
  EXPECT_FALSE(PasswordInput::validatePassword(std::nullopt));
  EXPECT_FALSE(PasswordInput::validatePassword(QString()));
}

// Every way of pasting into a design number field: by keys, from the context menu, by a drop.
struct PastePath {
  const char* name;
  std::function<void(NumericLineEdit*, const QString&)> paste;
};

const PastePath kPastePaths[] = {
    {"keys",
     [](NumericLineEdit* edit, const QString& text) {
       QGuiApplication::clipboard()->setText(text);
       QTest::keySequence(edit, QKeySequence::Paste);
     }},
    {"context menu",
     [](NumericLineEdit* edit, const QString& text) {
       QGuiApplication::clipboard()->setText(text);
       QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                               edit->mapToGlobal(QPoint(4, 4)));
       QApplication::sendEvent(edit, &event);
       QMenu* menu = nullptr;
       for (auto* w : QApplication::topLevelWidgets()) {
         if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
       }
       ASSERT_NE(menu, nullptr);
       QAction* action = nullptr;
       for (QAction* a : menu->actions()) {
         if (a->text().startsWith(QLineEdit::tr("&Paste"))) action = a;
       }
       ASSERT_NE(action, nullptr);
       action->trigger();
       menu->close();
       testing::drainEvents();
     }},
    {"drop",
     [](NumericLineEdit* edit, const QString& text) {
       QMimeData data;
       data.setText(text);
       // Dropped behind the text, where the caret stands in the cases below.
       QDropEvent event(QPointF(edit->width() - 4, edit->height() / 2.0), Qt::CopyAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
       // Straight to the field: without a drag in progress the application passes no drop on.
       static_cast<QObject*>(edit)->event(&event);
     }},
};

// A paste that holds characters the field would drop, or more than it holds, is refused whole:
// the field keeps its text and says why until the next edit. A number is taken as pasted.
TEST(NumericFieldPaste, EveryPathTakesANumberWholeOrRefusesIt) {
  for (const PastePath& path : kPastePaths) {
    SCOPED_TRACE(path.name);
    DriveSpecTextFormField field("Load*", "engineLoad", requiredValidator("Load*"));
    field.resize(300, 80);
    field.show();
    auto* edit = field.edit();
    auto* message = field.findChild<QLabel*>("engineLoad_error");
    ASSERT_NE(message, nullptr);
    QStringList changes;
    edit->onChanged = [&](const QString& text) { changes << text; };
    struct Case {
      const char* pasted;
      const char* refusal;
    };
    for (const Case& c :
         {Case{"12,5", "Paste refused: only digits and one decimal point fit here"},
          Case{"1.750,5", "Paste refused: only digits and one decimal point fit here"},
          Case{"1e308", "Paste refused: only digits and one decimal point fit here"},
          Case{"123456789012345", "Paste refused: this field holds at most 10 characters"},
          Case{"1.5", "Paste refused: a number has one decimal point at most"}}) {
      // A text the focus-loss normalisation leaves as it is (the menu takes the focus).
      edit->setText("8.5");
      edit->setCursorPosition(3);
      path.paste(edit, QString::fromLatin1(c.pasted));
      EXPECT_EQ(edit->text(), "8.5") << c.pasted;
      EXPECT_EQ(edit->refusal(), c.refusal) << c.pasted;
      EXPECT_EQ(message->text(), c.refusal) << c.pasted;
      EXPECT_TRUE(message->isVisible()) << c.pasted;
      EXPECT_TRUE(changes.isEmpty()) << c.pasted;
    }
    // The check alone decides validity; the next edit ends the notice.
    EXPECT_TRUE(field.validate());
    edit->setText("8.5");
    edit->setCursorPosition(3);
    path.paste(edit, "25");
    EXPECT_EQ(edit->text(), "8.525");
    EXPECT_EQ(changes, QStringList{"8.525"});
    EXPECT_TRUE(edit->refusal().isEmpty());
    EXPECT_TRUE(field.validate());
    EXPECT_TRUE(message->text().isEmpty());
    // Typing keeps its per-key filter: a comma typed is dropped, not refused.
    edit->setFocus();
    edit->setCursorPosition(5);
    QTest::keyClicks(edit, ",5");
    EXPECT_EQ(edit->text(), "8.5255");
    EXPECT_TRUE(edit->refusal().isEmpty());
  }
}

// The editable lists (pulleys) take pastes by the same rule.
TEST(NumericFieldPaste, EditableListsRefuseWhatTheFieldWouldDrop) {
  DriveSpecEditableDropdown list("driveRDiameterOrTeeth");
  list.setEntries({"200.00", "224.00"}, "200.00");
  list.show();
  auto* edit = static_cast<NumericLineEdit*>(list.lineEdit());
  edit->selectAll();
  kPastePaths[0].paste(edit, "2,24");
  EXPECT_EQ(edit->text(), "200.00");
  EXPECT_FALSE(edit->refusal().isEmpty());
  edit->selectAll();
  kPastePaths[0].paste(edit, "250");
  EXPECT_EQ(edit->text(), "250");

  // A list that holds words as well has no number rules to refuse by.
  DriveSpecEditableDropdown widths("beltWidthOrGroove");
  widths.allowText();
  widths.setEntries({"Standard", "Optimal", "25"}, "25");
  widths.show();
  auto* widthEdit = static_cast<NumericLineEdit*>(widths.lineEdit());
  widthEdit->selectAll();
  kPastePaths[0].paste(widthEdit, "Optimal");
  EXPECT_EQ(widthEdit->text(), "Optimal");
  EXPECT_TRUE(widthEdit->refusal().isEmpty());
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The refusal is said under the field without taking width from its neighbour, and goes once the
// user moves on: an edit, or leaving the field while it is valid. The editable lists say it
// under the list the same way.
TEST(NumericFieldPaste, TheRefusalTakesNoWidthAndGoesWhenTheUserMovesOn) {
  QWidget page;
  auto* load = new DriveSpecTextFormField("Load*", "engineLoad", requiredValidator("Load*"));
  auto* speed = new DriveSpecTextFormField("Speed*", "driveRSpeed", requiredValidator("Speed*"));
  QWidget* row = driveSpecRow(load, speed, &page);
  row->setGeometry(0, 0, 420, 120);
  page.resize(420, 120);
  page.show();
  testing::drainEvents();
  const QRect speedBefore = speed->geometry();
  const QRect loadBefore = load->geometry();
  auto* message = load->findChild<QLabel*>("engineLoad_error");
  ASSERT_NE(message, nullptr);

  for (const char* leave : {"edit", "focus"}) {
    SCOPED_TRACE(leave);
    auto* edit = load->edit();
    edit->setText("8.5");
    edit->setFocus();
    edit->setCursorPosition(3);
    kPastePaths[0].paste(edit, "1,234,567.5 rpm");
    testing::drainEvents();
    ASSERT_TRUE(message->isVisible());
    EXPECT_EQ(speed->geometry().x(), speedBefore.x());
    EXPECT_EQ(speed->geometry().width(), speedBefore.width());
    EXPECT_EQ(load->geometry().width(), loadBefore.width());
    EXPECT_LE(message->width(), load->width());
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));

    if (std::string(leave) == "edit") {
      QTest::keyClick(edit, Qt::Key_5);
    } else {
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(edit, &out);
    }
    testing::drainEvents();
    EXPECT_TRUE(edit->refusal().isEmpty());
    EXPECT_FALSE(message->isVisible()) << message->text().toStdString();
  }

  // Left empty after the refusal, the field's own check speaks instead.
  load->edit()->setText("");
  load->edit()->setFocus();
  kPastePaths[0].paste(load->edit(), "12,5");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(load->edit(), &out);
  EXPECT_EQ(message->text(), "Please enter Load*");
  EXPECT_TRUE(message->isVisible());
}

// Typed key by key, a number stays as typed: nothing completes it into an entry (25 is not
// 250.00) and a refused key leaves no first entry behind. A list that takes words as well
// completes words only.
TEST(EditableListTyping, ATypedNumberIsNeverCompletedIntoAnEntry) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* list = new DriveSpecEditableDropdown("driveRDiameterOrTeeth");
  list->setEntries({"140.00", "250.00", "300.00", "630.00"}, "200.00");
  auto* widths = new DriveSpecEditableDropdown("beltWidthOrGroove");
  widths->allowText();
  widths->setEntries({"Standard", "Optimal", "25", "50"}, "25");
  column->addWidget(list);
  column->addWidget(widths);
  // Completion follows the focused field, as the user's keys do.
  window.show();
  window.activateWindow();
  ASSERT_TRUE(testing::waitUntil([&] { return window.isActiveWindow(); }));
  struct Case {
    DriveSpecEditableDropdown* list;
    const char* typed;
    const char* shown;
  };
  for (const Case& c :
       {Case{list, "25", "25"}, Case{list, "3", "3"}, Case{list, "6", "6"}, Case{list, "abc", ""},
        Case{list, "1.4.0", "1.40"}, Case{list, "12345678901", "1234567890"},
        Case{widths, "5", "5"}, Case{widths, "2", "2"}, Case{widths, "Opt", "Optimal"}}) {
    SCOPED_TRACE(c.typed);
    QLineEdit* edit = c.list->lineEdit();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(edit->text(), c.shown);
  }
}

TEST(NumericFieldPaste, AnEditableListSaysTheRefusalUnderItself) {
  QWidget box;
  auto* list = new DriveSpecEditableDropdown("driveRDiameterOrTeeth", &box);
  QLabel* message = list->makeRefusalLabel(&box);
  list->setGeometry(0, 0, 200, 30);
  message->setGeometry(0, 32, 200, 30);
  list->setEntries({"200.00", "224.00"}, "200.00");
  box.show();
  testing::drainEvents();
  EXPECT_EQ(message->objectName(), "driveRDiameterOrTeeth_error");
  EXPECT_FALSE(message->isVisible());
  auto* edit = static_cast<NumericLineEdit*>(list->lineEdit());
  edit->selectAll();
  kPastePaths[0].paste(edit, "2,24");
  EXPECT_EQ(message->text(), "Paste refused: only digits and one decimal point fit here");
  EXPECT_TRUE(message->isVisible());
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &out);
  EXPECT_FALSE(message->isVisible());
}

}  // namespace
}  // namespace quorvel
