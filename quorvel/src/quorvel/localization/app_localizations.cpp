/*
 * Supplies the user-visible texts in English and German and lets objects in a QObject tree find
 * them. A locale tag enters through AppLocalizationsDelegate, is reduced to a bare language code,
 * and lookupAppLocalizations builds the matching text object. installLocalizationScope hangs that
 * object on a root, and AppLocalizations::of climbs from a child to the nearest such root, so the
 * scope must be installed before the first lookup. The privacy notice is held as fragments chosen
 * by PrivacyNoticeKey, with English wording that the German class reaches through its _english
 * member. A new key needs a case in both switches, and a new language needs an entry in the
 * supported list and a branch in the lookup.
 */
#include "quorvel/localization/app_localizations.h"

#include <QVariant>

#include "quorvel/shared/settings/app_settings.h"

namespace quorvel {

namespace {

using K = PrivacyNoticeKey;

// The dynamic property of a localisation scope's root object.
constexpr const char* kScopeProperty = "quorvel.localizations";

// English wording; "%1" stands for the support phone number.
QString englishText(PrivacyNoticeKey key) {
  // There is no default label, so a compiler with switch warnings enabled can report an enumerator
  // that has no text. The wording holds curly quotes, apostrophes and a bullet sign, so the source
  // has to be read as UTF-8. Where a text spans several literals, the compiler joins them with
  // nothing in between, which is why each piece carries its own trailing space.
  switch (key) {
    case K::privacyNotice:
      return QStringLiteral("Quorvel Privacy Notice (“Notice”)");
    // The trailing space matters: this fragment and lastUpdatedDate make one sentence when they
    // are set one after the other.
    case K::noticeLastUpdated:
      return QStringLiteral("This Notice was last updated on ");
    // The date is plain text and is not computed from anything, so a change to the notice's
    // wording does not move it; it has to be edited by hand together with the wording.
    case K::lastUpdatedDate:
      return QStringLiteral("DECEMBER 14, 2026.");
    // Section numbers are typed into the texts, both in the headings and in references such as
    // this one to section 12. Inserting or removing a section therefore means renumbering the
    // later headings and searching the other fragments for "section" as well.
    case K::privacyNoticeInfo:
      return QStringLiteral(
          "If you are a resident of California, please also read section 12, “Supplement for "
          "California Users”.\n");
    case K::introduction:
      return QStringLiteral("1. Introduction\n");
    case K::privacyNoticeIntroduction:
      return QStringLiteral(
          "This Notice explains what personal information Ardenix (“we”, “us”) collects when you "
          "use the Quorvel desktop application to design belt drives, where that information is "
          "kept and sent, and what choices you have. It covers the application and the online "
          "services it talks to: our identity service (your account, profile and consent choices), "
          "our drive-history service (your saved projects) and our usage analytics collector.\n\n");
    // Starts a sentence that is split over three keys: this one, termsOfUseLink and
    // anyCapitalisedTermNotDefined. The split leaves the words "terms of use" as a piece of their
    // own, which can be styled or made clickable separately from the text around it.
    case K::noticeIsSubjectTo:
      return QStringLiteral("This Notice is part of, and subject to, the Quorvel ");
    case K::termsOfUseLink:
      return QStringLiteral("terms of use");
    // Begins with the full stop that closes the sentence ending in termsOfUseLink, so it cannot
    // stand first in a paragraph. The two line breaks at the end leave a blank line after it.
    case K::anyCapitalisedTermNotDefined:
      return QStringLiteral(
          ". Any capitalised term not defined in this Notice has the meaning given to it in the "
          "terms of use.\n\n");
    // The key's name says little about its content: this is the paragraph on what account, profile
    // and project data are used for, and it closes with the contractual ground for that use.
    case K::btwYou:
      return QStringLiteral(
          "We use your account, profile and saved projects to sign you in, to keep your unit "
          "preferences, to calculate belt drives, to save your projects and keep them in step "
          "between your computers, and to produce the reports you ask for. This is needed to "
          "perform the agreement between you and us.\n");
    case K::sourceOfInfo:
      return QStringLiteral("2. Sources of Personal Information\n");
    case K::personalInfoCollection:
      return QStringLiteral("We collect personal information from the following sources:\n");
    // A lead-in such as this ends in a space and not in a line break, so that the matching
    // Description text runs on in the same paragraph. Adding "\n" here would split the two, and
    // dropping the space would join the full stop to the next word.
    case K::infoProvidedDirectly:
      return QStringLiteral("Information you give us. ");
    case K::infoProvidedDirectlyDescription:
      return QStringLiteral(
          "When you register, sign in, complete your profile or save a project, you enter your "
          "e-mail address, your password, your first and last name, your company, your job title, "
          "your unit preferences, optionally a profile photo, and the drive designs, project names "
          "and customer details you choose to save.\n");
    case K::infoFromThirdParties:
      return QStringLiteral("Information from third parties. ");
    case K::infoFromThirdPartiesDescription:
      return QStringLiteral(
          "We do not buy personal information and do not receive it from data brokers. The only "
          "information the application receives about you comes from our own services: your "
          "account and profile from the identity service and your saved projects from the "
          "drive-history service.\n");
    case K::infoAutomaticallyCollected:
      return QStringLiteral("Information collected automatically. ");
    case K::infoAutomaticallyCollectedDescription:
      return QStringLiteral(
          "While you use the application it records usage events: which screens you open and "
          "actions such as signing in, each with its time, together with a random installation "
          "identifier created on your computer and, once you are signed in, your user identifier. "
          "The application checks whether your computer is online only to decide when to "
          "synchronise; it does not send that information anywhere.\n");
    case K::infoCombine:
      return QStringLiteral(
          "We may combine the usage events with your account to understand how the application is "
          "used by signed-in users.\n\n");
    case K::personalInfoWeCollect:
      return QStringLiteral("3. Types of Personal Information We Collect\n");
    case K::personalInfoWeCollectionDescription:
      return QStringLiteral(
          "The application collects the following categories of personal information:\n");
    case K::identifiers:
      return QStringLiteral("Identifiers. ");
    case K::identifiersDescription:
      return QStringLiteral(
          "Your e-mail address, your name, the user identifier and user name our identity service "
          "assigns to you, the installation identifier, and the sign-in tokens that prove your "
          "session.\n");
    case K::commercialInfo:
      return QStringLiteral("Commercial information. ");
    case K::commercialInfoDescription:
      return QStringLiteral(
          "The belt drives you design and save, with the project names and the customer details "
          "you enter. The application does not process payments or purchase records.\n");
    case K::internetActivity:
      return QStringLiteral("Internet or other electronic network activity. ");
    // Refers to the usage events of section 2 instead of repeating them, so the list in
    // infoAutomaticallyCollectedDescription is the one to edit when the recorded events change.
    case K::internetActivityDescription:
      return QStringLiteral(
          "The usage events described in section 2, and the times at which your projects were last "
          "synchronised.\n");
    case K::employmentInfo:
      return QStringLiteral("Professional or employment-related information. ");
    case K::employmentInfoDescription:
      return QStringLiteral(
          "Your company and your job title, as you enter them in your profile.\n");
    case K::useOfInfo:
      return QStringLiteral("4. How We Use Your Personal Information\n");
    case K::useOfInfoDescription:
      return QStringLiteral(
          "We use the personal information described above for these purposes:\n");
    case K::provideService:
      return QStringLiteral("To provide the application. ");
    case K::forInternalPurpose:
      return QStringLiteral("For internal purposes. ");
    case K::forInternalPurposeDescription:
      return QStringLiteral(
          "We use usage events to find out which screens and functions are used, to find faults "
          "and to improve the application.\n");
    case K::forLegalPurpose:
      return QStringLiteral("For legal purposes. ");
    case K::forLegalPurposeDescription:
      return QStringLiteral(
          "We use personal information where we must to comply with the law, to answer requests of "
          "public authorities, and to establish or defend legal claims.\n");
    case K::deIntegratedFormat:
      return QStringLiteral("In de-identified or aggregated form. ");
    case K::deIntegratedFormatDescription:
      return QStringLiteral(
          "We may turn usage events into counts and statistics that no longer identify you, and "
          "use those without restriction.\n");
    case K::legitimateInterest:
      return QStringLiteral("Legitimate interests. ");
    // Sends the reader to section 6, where rightToObject carries the right to object that is
    // promised here; the two texts have to stay consistent.
    case K::legitimateInterestDescription:
      return QStringLiteral(
          "Where we rely on our legitimate interests (for example to keep the application secure "
          "and to improve it), we weigh those interests against your rights and you may object as "
          "described in section 6.\n");
    // Unlike the purposes before it, this one has no separate lead-in and Description; the single
    // key holds the whole paragraph.
    case K::otherPurposes:
      return QStringLiteral(
          "For other purposes that we tell you about when we collect the information, or that you "
          "agree to.\n");
    case K::whomInfoShare:
      return QStringLiteral("5. With Whom Do We Share Your Personal Information?\n");
    case K::whomInfoSharedDescription:
      return QStringLiteral(
          "We do not sell your personal information and do not share it for advertising. We "
          "disclose it only as follows:\n");
    // Go by the wording here, not by the name: the paragraph is about how the password is handled,
    // while the recipients of personal information are covered by the keys that follow.
    case K::infoSharing:
      return QStringLiteral(
          "We do not collect your password in readable form: the identity service keeps only a "
          "salted hash of it, and the application does not store it.\n\n");
    case K::affairs:
      return QStringLiteral("Within our group. ");
    case K::affairsDescription:
      return QStringLiteral(
          "To the companies of our group that operate the identity service, the drive-history "
          "service and the analytics collector for us.\n");
    case K::thirdParty:
      return QStringLiteral("Service providers. ");
    case K::thirdPartyDescription:
      return QStringLiteral(
          "To providers that host these services on our behalf and may use the information only to "
          "run them for us.\n");
    case K::businessPartners:
      return QStringLiteral("Business partners. ");
    case K::businessPartnersDescription:
      return QStringLiteral(
          "We do not give your personal information to distributors or other business partners. "
          "The application's distributor links open their web sites in your browser; what you do "
          "there is covered by their own privacy notices.\n");
    case K::forSecurityPurpose:
      return QStringLiteral("For security and legal reasons. ");
    case K::forSecurityPurposeDescription:
      return QStringLiteral(
          "To authorities, courts or advisers where the law requires it, or where it is needed to "
          "protect the rights, property or safety of our users, ourselves or others.\n");
    case K::tansactionPurpose:
      return QStringLiteral("In a business transaction. ");
    case K::tansactionPurposeDescription:
      return QStringLiteral(
          "To a buyer or successor if our business or the application is sold, merged or "
          "reorganised, who must then protect it as this Notice describes.\n");
    case K::anaonymizeInfo:
      return QStringLiteral(
          "We may share information that has been de-identified or aggregated so that it no longer "
          "identifies you.\n\n");
    case K::yourRights:
      return QStringLiteral("6. Your Rights\n");
    case K::yourRightsDescription:
      return QStringLiteral(
          "Depending on where you live, you have some or all of the following rights over your "
          "personal information:\n");
    case K::rightOfInfo:
      return QStringLiteral("Right to information: ");
    case K::rightOfInfoDescription:
      return QStringLiteral(
          "you may ask what personal information we hold about you, why, and where it came "
          "from.\n");
    case K::rightOfAccess:
      return QStringLiteral("Right of access: ");
    case K::rightOfAccessDescription:
      return QStringLiteral(
          "you may ask for a copy of the personal information we hold about you.\n");
    // Not to be confused with rightToCorrection further down: this key gives "Right to
    // rectification" for section 6, the other gives "Right to correct" for the California list.
    // Both names compile in either place, so a mix-up shows only in the displayed text.
    case K::rightToCorrect:
      return QStringLiteral("Right to rectification: ");
    case K::rightToCorrectDescription:
      return QStringLiteral(
          "you may correct your profile in the application at any time, and ask us to correct "
          "anything else that is wrong.\n");
    // The same kind of pair as above: rightToDeletion reads "Right to erasure" and rightToDelete
    // reads "Right to delete". Their descriptions differ too, since only the second mentions
    // exceptions in the law.
    case K::rightToDeletion:
      return QStringLiteral("Right to erasure: ");
    case K::rightToDeletionDescription:
      return QStringLiteral(
          "you may ask us to delete your account, your profile and your saved projects.\n");
    case K::rightToRestrictProcessing:
      return QStringLiteral("Right to restriction of processing: ");
    case K::rightToRestrictProcessingDescription:
      return QStringLiteral(
          "you may ask us to stop using your information, other than to store it, while a "
          "complaint is resolved.\n");
    case K::rightToDataPortablility:
      return QStringLiteral("Right to data portability: ");
    case K::rightToDataPortablilityDescription:
      return QStringLiteral(
          "you may ask for your account data and saved projects in a structured, machine-readable "
          "format.\n");
    case K::rightToObject:
      return QStringLiteral("Right to object: ");
    case K::rightToObjectDescription:
      return QStringLiteral(
          "you may object to our use of your information based on our legitimate interests, "
          "including the usage events.\n");
    case K::rightToComplain:
      return QStringLiteral("Right to lodge a complaint: ");
    case K::rightToComplainDescription:
      return QStringLiteral(
          "you may complain to the data protection authority where you live or work.\n");
    case K::rightToRevoke:
      return QStringLiteral("Right to withdraw consent: ");
    // Ends in the open phrase "Write to ", with neither an address nor a line break. Whoever
    // assembles the notice has to add both, or the next fragment runs on directly after it.
    case K::rightToRevokeDescription:
      return QStringLiteral(
          "where we rely on your consent (for example your cookie choices), you may withdraw it at "
          "any time without affecting what was done before. Write to ");
    // Depends on the contact details being section 11, the number typed into contactInformations.
    case K::exerciseYourRights:
      return QStringLiteral(
          "To exercise these rights, use the contact details in section 11. We will confirm your "
          "identity before we act on a request, and answer within the time the law allows.\n\n");
    case K::changesInNotice:
      return QStringLiteral(
          "We may change this Notice when the application or the law changes. The date at its end "
          "shows when it was last updated; we will tell you in the application about important "
          "changes.\n\n");
    case K::optOut:
      return QStringLiteral(
          "The application does not send you promotional e-mail. The only mail you receive from us "
          "is the verification and password-reset codes you ask for.\n\n");
    case K::dataStorage:
      return QStringLiteral("7. Data Storage, Security and Retention\n");
    // This paragraph and the two after it describe how the application itself behaves: its
    // connections, its logs, what it stores and what it deletes. A change to that behaviour
    // elsewhere in the program has to be matched here, because nothing ties the text to the code
    // it describes.
    case K::maintainReasonableSecurity:
      return QStringLiteral(
          "We protect your information with reasonable technical and organisational measures: the "
          "application talks to our services only over encrypted connections to servers whose "
          "certificates chain to a small set of trusted roots, and it never writes tokens or "
          "passwords to its logs. No method of transmission or storage is completely secure, "
          "however.\n");
    // Lists the storage places one by one: credential store, local database, Downloads folder and
    // the online services. A new item kept on the user's computer, or one moved between these
    // places, makes the list out of date.
    case K::storeYourPersonalInformation:
      return QStringLiteral(
          "On your computer, the application keeps its sign-in tokens and their details (your "
          "e-mail address, phone number, user name and user identifier), the key that unlocks the "
          "belt catalogues, the time of the last synchronisation, a copy of your profile and the "
          "fact that you have seen the start page in your desktop's secure credential store. It "
          "keeps your saved projects, and the usage events waiting to be sent while you are "
          "offline, in a local database in your Documents folder, encrypted with a key that "
          "belongs to your profile. Reports you save are written as PDF files to your Downloads "
          "folder. Your account, profile, photo and consent choices are kept by our identity "
          "service, and your saved projects by our drive-history service.\n");
    // The order of events is part of the statement: some data goes at sign-out, while the sign-in
    // tokens go when the session ends. Code that changes either step changes what this text has to
    // say.
    case K::personalInformationRetained:
      return QStringLiteral(
          "We keep your account, profile and saved projects until you delete them or ask us to. A "
          "project you delete is marked as deleted and no longer shown. When you sign out, the "
          "application deletes the catalogue key, the synchronisation time and the profile copy "
          "from your computer; when your session ends, it deletes the sign-in tokens and their "
          "details. Usage events are kept only as long as needed to understand how the application "
          "is used.\n\n");
    case K::childrensPrivacy:
      return QStringLiteral("8. Children’s Privacy\n");
    case K::childrensPrivacyDescription:
      return QStringLiteral(
          "The application is a professional engineering tool and is not directed to children "
          "under 16. We do not knowingly collect personal information from children; if you "
          "believe a child has given us personal information, please contact us and we will delete "
          "it.\n\n");
    case K::automatedDataCollection:
      return QStringLiteral("9. Cookies and Automated Data Collection Tools\n");
    case K::automatedDataCollectionDescription:
      return QStringLiteral(
          "The application is not a web browser and sets no advertising or tracking cookies. It "
          "records the cookie and tracking choices you make in its consent dialog at our identity "
          "service. The usage events described in section 2 are its only automated data "
          "collection.\n\n");
    case K::externalLinks:
      return QStringLiteral("10. External Links\n");
    case K::externalLinksDescription:
      return QStringLiteral(
          "The application contains links to web sites and mail addresses that open in your "
          "browser or mail program. We are not responsible for the privacy practices of other "
          "sites; please read their notices.\n\n");
    case K::contactInformations:
      return QStringLiteral("11. Contact Information\n");
    case K::contactInformationDescription:
      return QStringLiteral(
          "If you have questions about this Notice or want to exercise your rights, contact us "
          "through our web form, by e-mail or by phone:\n");
    case K::webForm:
      return QStringLiteral("WEBFORM\n");
    // Only the label is kept here; the address and the line break have to come from the caller.
    // The phone entry below is different, as it is complete with its number and its line break.
    case K::email:
      return QStringLiteral("Email: ");
    // "%1" is filled in by AppLocalizationsEn::text, which tests for this key by name. Code that
    // called englishText directly would show the marker itself.
    case K::phone:
      return QStringLiteral("Phone: %1\n");
    // Another sentence left open for an address: it ends in "writing to " and the caller supplies
    // the rest, including the closing punctuation.
    case K::troubleAccessInfo:
      return QStringLiteral(
          "If you have a disability and have trouble reading this Notice, you can ask for it in "
          "another format by writing to ");
    case K::supplementforCaliforniaUsers:
      return QStringLiteral("12. Supplement for California Users\n");
    case K::californiaResidents:
      return QStringLiteral("California residents\n");
    // Relies on three section numbers at once: 3 for the categories, 2 for the sources and 4 for
    // the purposes. All three have to be checked when sections are moved.
    case K::cliforniaConsumerPrivacyAct:
      return QStringLiteral(
          "This section applies to residents of California and adds to the rest of this Notice as "
          "the California Consumer Privacy Act requires. In the last 12 months we collected the "
          "categories of personal information listed in section 3, from the sources listed in "
          "section 2, for the purposes listed in section 4.\n");
    // Section 5 is the list of recipients that begins with whomInfoShare.
    case K::discloseOfInfo:
      return QStringLiteral(
          "We disclosed these categories for business purposes only to the recipients listed in "
          "section 5.\n");
    case K::restrictionForSellData:
      return QStringLiteral(
          "We do not sell your personal information and do not share it for cross-context "
          "behavioural advertising.\n");
    // An unnumbered subheading inside section 12; yourRights is the numbered heading of section 6
    // with otherwise the same words.
    case K::rights:
      return QStringLiteral("Your Rights\n");
    // Stops after "write to " so that an address can follow. callNumber begins with a comma and
    // suits the position after that address, giving a sentence of the form "write to <address>, or
    // call us at <number>."
    case K::ccpaRights:
      return QStringLiteral(
          "As a California resident you have the rights below. To make a request, write to ");
    // The list numbers are fixed texts with one key each, not a counter. Reordering the rights
    // means pairing them with these keys again, and a seventh item would need a new key with a
    // case in both switches.
    case K::bulletOne:
      return QStringLiteral("1. ");
    case K::bulletTwo:
      return QStringLiteral("2. ");
    case K::bulletThree:
      return QStringLiteral("3. ");
    case K::bulletFour:
      return QStringLiteral("4. ");
    case K::bulletFive:
      return QStringLiteral("5. ");
    case K::bulletSix:
      return QStringLiteral("6. ");
    case K::rightToKnow:
      return QStringLiteral("Right to know: ");
    case K::rightToKnowDescription:
      return QStringLiteral(
          "you may ask what personal information we collected, used and disclosed about you, and "
          "for a copy of it.\n");
    case K::rightToDelete:
      return QStringLiteral("Right to delete: ");
    case K::rightToDeleteDescription:
      return QStringLiteral(
          "you may ask us to delete the personal information we collected from you, subject to "
          "exceptions in the law.\n");
    case K::rightToCorrection:
      return QStringLiteral("Right to correct: ");
    case K::rightToCorrectionDescription:
      return QStringLiteral(
          "you may ask us to correct personal information about you that is inaccurate.\n");
    case K::noDiscrimination:
      return QStringLiteral(
          "We will not discriminate against you for exercising any of these rights.\n");
    case K::authorizedAgents:
      return QStringLiteral(
          "You may have an authorised agent make a request for you; we will ask the agent for "
          "proof of your permission and may ask you to confirm your identity directly.\n");
    case K::verification:
      return QStringLiteral(
          "Before we act on a request we verify your identity by asking you to confirm details of "
          "your account from the e-mail address it is registered with.\n");
    case K::timing:
      return QStringLiteral(
          "We answer requests within 45 days; if we need longer, we will tell you why, and we will "
          "not need more than 90 days in all.\n\n");
    // The second text with a "%1" marker, filled in the same way as phone. Its leading comma means
    // that it has to follow a sentence that is still open.
    case K::callNumber:
      return QStringLiteral(", or call us at %1.\n");
    case K::supplementforCanadianUsers:
      return QStringLiteral("13. Supplement for Canadian Users\n");
    case K::storeYourPersonalInformationOutside:
      return QStringLiteral(
          "If you live in Canada, your personal information may be stored and processed outside "
          "Canada by our services and their hosting providers, where the authorities of that "
          "country may be able to access it under its laws.\n");
    // Ends in ", at " and leaves room for an address; writtenInformation then begins with the full
    // stop that closes the sentence.
    case K::youMayContact:
      return QStringLiteral(
          "You may contact our privacy officer with questions about our practices, or to ask for "
          "written information about our policies on service providers outside Canada, at ");
    case K::writtenInformation:
      return QStringLiteral(". You may also write to us at the address given in our web form.\n\n");
    // The sign and its following space form a prefix for a list item whose order carries no
    // number, in contrast to bulletOne to bulletSix.
    case K::bullet:
      return QStringLiteral("• ");
  }
  // Reached only when the value matches no enumerator above, for example an integer cast to the
  // enum. The result is a null QString, which also counts as empty, so such a key shows as no text
  // and raises no error.
  return {};
}

}  // namespace

// Maps a key to its own identifier as text, which C++ of this kind cannot derive from an enum by
// itself. The names repeat the enumerators letter for letter, unusual spellings included, so
// renaming an enumerator means changing both its case label and its string. The pointers refer to
// string literals: they stay valid for the whole run and must not be freed.
const char* privacyNoticeKeyName(PrivacyNoticeKey key) {
  // Lists the keys in the same order as englishText, which makes it easy to compare the two
  // switches. There is no default here either, for the same compiler check.
  switch (key) {
    case K::privacyNotice:
      return "privacyNotice";
    case K::noticeLastUpdated:
      return "noticeLastUpdated";
    case K::lastUpdatedDate:
      return "lastUpdatedDate";
    case K::privacyNoticeInfo:
      return "privacyNoticeInfo";
    case K::introduction:
      return "introduction";
    case K::privacyNoticeIntroduction:
      return "privacyNoticeIntroduction";
    case K::noticeIsSubjectTo:
      return "noticeIsSubjectTo";
    case K::termsOfUseLink:
      return "termsOfUseLink";
    case K::anyCapitalisedTermNotDefined:
      return "anyCapitalisedTermNotDefined";
    case K::btwYou:
      return "btwYou";
    case K::sourceOfInfo:
      return "sourceOfInfo";
    case K::personalInfoCollection:
      return "personalInfoCollection";
    case K::infoProvidedDirectly:
      return "infoProvidedDirectly";
    case K::infoProvidedDirectlyDescription:
      return "infoProvidedDirectlyDescription";
    case K::infoFromThirdParties:
      return "infoFromThirdParties";
    case K::infoFromThirdPartiesDescription:
      return "infoFromThirdPartiesDescription";
    case K::infoAutomaticallyCollected:
      return "infoAutomaticallyCollected";
    case K::infoAutomaticallyCollectedDescription:
      return "infoAutomaticallyCollectedDescription";
    case K::infoCombine:
      return "infoCombine";
    case K::personalInfoWeCollect:
      return "personalInfoWeCollect";
    case K::personalInfoWeCollectionDescription:
      return "personalInfoWeCollectionDescription";
    case K::identifiers:
      return "identifiers";
    case K::identifiersDescription:
      return "identifiersDescription";
    case K::commercialInfo:
      return "commercialInfo";
    case K::commercialInfoDescription:
      return "commercialInfoDescription";
    case K::internetActivity:
      return "internetActivity";
    case K::internetActivityDescription:
      return "internetActivityDescription";
    case K::employmentInfo:
      return "employmentInfo";
    case K::employmentInfoDescription:
      return "employmentInfoDescription";
    case K::useOfInfo:
      return "useOfInfo";
    case K::useOfInfoDescription:
      return "useOfInfoDescription";
    case K::provideService:
      return "provideService";
    case K::forInternalPurpose:
      return "forInternalPurpose";
    case K::forInternalPurposeDescription:
      return "forInternalPurposeDescription";
    case K::forLegalPurpose:
      return "forLegalPurpose";
    case K::forLegalPurposeDescription:
      return "forLegalPurposeDescription";
    case K::deIntegratedFormat:
      return "deIntegratedFormat";
    case K::deIntegratedFormatDescription:
      return "deIntegratedFormatDescription";
    case K::legitimateInterest:
      return "legitimateInterest";
    case K::legitimateInterestDescription:
      return "legitimateInterestDescription";
    case K::otherPurposes:
      return "otherPurposes";
    case K::whomInfoShare:
      return "whomInfoShare";
    case K::whomInfoSharedDescription:
      return "whomInfoSharedDescription";
    case K::infoSharing:
      return "infoSharing";
    case K::affairs:
      return "affairs";
    case K::affairsDescription:
      return "affairsDescription";
    case K::thirdParty:
      return "thirdParty";
    case K::thirdPartyDescription:
      return "thirdPartyDescription";
    case K::businessPartners:
      return "businessPartners";
    case K::businessPartnersDescription:
      return "businessPartnersDescription";
    case K::forSecurityPurpose:
      return "forSecurityPurpose";
    case K::forSecurityPurposeDescription:
      return "forSecurityPurposeDescription";
    case K::tansactionPurpose:
      return "tansactionPurpose";
    case K::tansactionPurposeDescription:
      return "tansactionPurposeDescription";
    case K::anaonymizeInfo:
      return "anaonymizeInfo";
    case K::yourRights:
      return "yourRights";
    case K::yourRightsDescription:
      return "yourRightsDescription";
    case K::rightOfInfo:
      return "rightOfInfo";
    case K::rightOfInfoDescription:
      return "rightOfInfoDescription";
    case K::rightOfAccess:
      return "rightOfAccess";
    case K::rightOfAccessDescription:
      return "rightOfAccessDescription";
    case K::rightToCorrect:
      return "rightToCorrect";
    case K::rightToCorrectDescription:
      return "rightToCorrectDescription";
    case K::rightToDeletion:
      return "rightToDeletion";
    case K::rightToDeletionDescription:
      return "rightToDeletionDescription";
    case K::rightToRestrictProcessing:
      return "rightToRestrictProcessing";
    case K::rightToRestrictProcessingDescription:
      return "rightToRestrictProcessingDescription";
    case K::rightToDataPortablility:
      return "rightToDataPortablility";
    case K::rightToDataPortablilityDescription:
      return "rightToDataPortablilityDescription";
    case K::rightToObject:
      return "rightToObject";
    case K::rightToObjectDescription:
      return "rightToObjectDescription";
    case K::rightToComplain:
      return "rightToComplain";
    case K::rightToComplainDescription:
      return "rightToComplainDescription";
    case K::rightToRevoke:
      return "rightToRevoke";
    case K::rightToRevokeDescription:
      return "rightToRevokeDescription";
    case K::exerciseYourRights:
      return "exerciseYourRights";
    case K::changesInNotice:
      return "changesInNotice";
    case K::optOut:
      return "optOut";
    case K::dataStorage:
      return "dataStorage";
    case K::maintainReasonableSecurity:
      return "maintainReasonableSecurity";
    case K::storeYourPersonalInformation:
      return "storeYourPersonalInformation";
    case K::personalInformationRetained:
      return "personalInformationRetained";
    case K::childrensPrivacy:
      return "childrensPrivacy";
    case K::childrensPrivacyDescription:
      return "childrensPrivacyDescription";
    case K::automatedDataCollection:
      return "automatedDataCollection";
    case K::automatedDataCollectionDescription:
      return "automatedDataCollectionDescription";
    case K::externalLinks:
      return "externalLinks";
    case K::externalLinksDescription:
      return "externalLinksDescription";
    case K::contactInformations:
      return "contactInformations";
    case K::contactInformationDescription:
      return "contactInformationDescription";
    case K::webForm:
      return "webForm";
    case K::email:
      return "email";
    case K::phone:
      return "phone";
    case K::troubleAccessInfo:
      return "troubleAccessInfo";
    case K::supplementforCaliforniaUsers:
      return "supplementforCaliforniaUsers";
    case K::californiaResidents:
      return "californiaResidents";
    case K::cliforniaConsumerPrivacyAct:
      return "cliforniaConsumerPrivacyAct";
    case K::discloseOfInfo:
      return "discloseOfInfo";
    case K::restrictionForSellData:
      return "restrictionForSellData";
    case K::rights:
      return "rights";
    case K::ccpaRights:
      return "ccpaRights";
    case K::bulletOne:
      return "bulletOne";
    case K::bulletTwo:
      return "bulletTwo";
    case K::bulletThree:
      return "bulletThree";
    case K::bulletFour:
      return "bulletFour";
    case K::bulletFive:
      return "bulletFive";
    case K::bulletSix:
      return "bulletSix";
    case K::rightToKnow:
      return "rightToKnow";
    case K::rightToKnowDescription:
      return "rightToKnowDescription";
    case K::rightToDelete:
      return "rightToDelete";
    case K::rightToDeleteDescription:
      return "rightToDeleteDescription";
    case K::rightToCorrection:
      return "rightToCorrection";
    case K::rightToCorrectionDescription:
      return "rightToCorrectionDescription";
    case K::noDiscrimination:
      return "noDiscrimination";
    case K::authorizedAgents:
      return "authorizedAgents";
    case K::verification:
      return "verification";
    case K::timing:
      return "timing";
    case K::callNumber:
      return "callNumber";
    case K::supplementforCanadianUsers:
      return "supplementforCanadianUsers";
    case K::storeYourPersonalInformationOutside:
      return "storeYourPersonalInformationOutside";
    case K::youMayContact:
      return "youMayContact";
    case K::writtenInformation:
      return "writtenInformation";
    case K::bullet:
      return "bullet";
  }
  // A value outside the enumerators gives an empty C string and not a null pointer, so the caller
  // can print or compare the result without a null check.
  return "";
}

// The support number is read from the settings once, during construction, and kept in _phone.
// Later calls to text() do not consult the settings again, so a changed setting reaches only
// objects built afterwards. The settings return a std::string, which fromStdString takes to be
// UTF-8.
AppLocalizationsEn::AppLocalizationsEn(QString localeName)
    : AppLocalizations(std::move(localeName)),
      _phone(QString::fromStdString(AppSettings::text("/support/privacyPhone"))) {}

// Fetches the raw wording from englishText and completes the two texts that carry the phone
// number. The result is a fresh QString that the caller may keep or change without affecting later
// calls.
QString AppLocalizationsEn::text(PrivacyNoticeKey key) const {
  QString text = englishText(key);
  // The test by key keeps arg() away from texts without a marker, for which Qt would log a warning
  // about a missing argument. With _phone equal to "123", phone turns "Phone: %1\n" into "Phone:
  // 123\n". A further text that uses "%1" has to be added to this condition, or the marker will
  // appear on screen.
  if (key == K::phone || key == K::callNumber) text = text.arg(_phone);
  return text;
}

QString AppLocalizationsEn::settings() const {
  return QStringLiteral("Settings");
}

// Passes only the locale name on to the base class; the notice wording is left to the _english
// member used in text().
AppLocalizationsDe::AppLocalizationsDe(QString localeName)
    : AppLocalizations(std::move(localeName)) {}

// The key is handed on unchanged, so the German locale has no notice wording of its own and an
// edit to the English text shows up here too. To translate the notice, this method would need a
// switch like englishText, including the step that fills in the phone number.
QString AppLocalizationsDe::text(PrivacyNoticeKey key) const {
  return _english.text(key);
}

// Translated directly, unlike the notice, so an interface in German can show this label in German
// beside the notice text taken from _english.
QString AppLocalizationsDe::settings() const {
  return QStringLiteral("Einstellungen");
}

// Makes the texts available to root and everything below it. The root must not be null, and
// neither must the shared pointer: a null one would still be stored as a valid property, and
// AppLocalizations::of dereferences what it finds. Calling this again on the same root replaces
// the property and drops its share in the old object, so references obtained from of() earlier may
// then dangle unless something else still owns that object.
void installLocalizationScope(QObject* root,
                              std::shared_ptr<const AppLocalizations> localizations) {
  // Kept by the root's own property, the scope lasts until the root's QObject part goes, after
  // its children: a widget tells of its end (`destroyed`) before it deletes them, and they may
  // still ask for their texts on their way out.
  root->setProperty(kScopeProperty, QVariant::fromValue(std::move(localizations)));
}

// Finds the texts for an object by its place in the tree, so widgets need not be handed them one
// by one. The nearest scope wins, which lets a scope installed on an inner object override the
// outer one for its own branch. The reference is borrowed: use it while the root and its property
// exist, and do not delete it.
const AppLocalizations& AppLocalizations::of(const QObject* context) {
  // The search begins with the object itself, so it also works when called on the root. For a
  // button inside a page inside the root window, the third pass finds the scope. A null context
  // skips the loop and ends in the exception, as does an object that has not been given a parent
  // yet.
  for (const QObject* object = context; object != nullptr; object = object->parent()) {
    // Qt returns an invalid QVariant for a property that was never set, and that is how an object
    // without a scope is told from one that has it. The shared pointer extracted below is a
    // temporary copy that goes at the end of the return statement; the property's own copy keeps
    // the reference valid.
    const QVariant value = object->property(kScopeProperty);
    // The root's property holds the object as long as the root lives.
    if (value.isValid()) return *value.value<std::shared_ptr<const AppLocalizations>>();
  }
  // The function returns a reference and so has no value that could mean "none". A missing scope
  // is treated as a programming error, usually a lookup made before the object was placed under
  // the root.
  throw std::logic_error("No AppLocalizations found: the widget is outside the localisation scope");
}

// These codes have to agree with the branches in lookupAppLocalizations. A code listed only here
// would pass isSupported and then make load() throw; one handled only there would be reported as
// unsupported. They are written in lower case without a region, the form that languageCode
// returns.
QStringList AppLocalizationsDelegate::supportedLocales() {
  return {QStringLiteral("en"), QStringLiteral("de")};
}

// Reduces a locale tag to the lower-case language code that the rest of the delegate compares.
// Region, script and encoding are dropped: "de-AT" gives "de", "EN_us" gives "en" and "iw_IL"
// gives "he". An empty tag stays empty and is therefore unsupported.
QString AppLocalizationsDelegate::languageCode(const QString& locale) {
  // Each section(…, 0, 0) keeps what stands before the first separator, or the whole string if
  // there is none. Applying both accepts hyphen and underscore tags alike: "de_DE.UTF-8" becomes
  // "de_DE.UTF" after the first cut and "de" after the second.
  QString code = locale.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
  // Old language codes and their present replacements, such as "iw" and "he" for Hebrew. The list
  // is built on the first call and shared by later ones. None of the replacements is "en" or "de",
  // so with the present languages the table affects the code returned but not whether a locale is
  // supported.
  static const QList<std::pair<QString, QString>> deprecated = {
      {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
  // A short linear search is enough for five pairs. The keys are lower case, so it has to come
  // after the toLower() above.
  for (const auto& [old, current] : deprecated) {
    // Returns at the first match without looking up the replacement again; that is sufficient
    // because no replacement in the table is itself listed as an old code.
    if (code == old) return current;
  }
  return code;
}

// Judges the language alone, so "de-CH" and "en_GB" are accepted although no regional texts exist,
// while "fr" is refused.
bool AppLocalizationsDelegate::isSupported(const QString& locale) const {
  // contains() compares with case by default, which works because both sides are already in lower
  // case.
  return supportedLocales().contains(languageCode(locale));
}

// Does not return null for an unknown language but lets the exception from the lookup pass
// through, so call isSupported first if the locale comes from outside. The caller owns the result
// and can turn it into the shared pointer that installLocalizationScope expects.
std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QString& locale) const {
  return lookupAppLocalizations(locale);
}

// Chooses the class from the language code and throws for anything else; there is no silent
// fallback to English, so a caller who wants one has to ask for "en" itself.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& locale) {
  // Uses the same reduction as isSupported, so the two cannot disagree about how a tag is read.
  const QString code = AppLocalizationsDelegate::languageCode(locale);
  // The object is built without the requested tag, so "de" and "de-AT" lead to equal objects and
  // the region is not recorded in them.
  if (code == QLatin1String("de")) return std::make_unique<AppLocalizationsDe>();
  if (code == QLatin1String("en")) return std::make_unique<AppLocalizationsEn>();
  // The message quotes the locale as it was passed in, not the reduced code: a request for "fr-CA"
  // is reported as "fr-CA", which makes the source of the value easier to trace.
  throw UnsupportedLocaleError("No texts for the unsupported locale \"" + locale.toStdString() +
                               "\": the localisation delegate could not load it");
}

}  // namespace quorvel
