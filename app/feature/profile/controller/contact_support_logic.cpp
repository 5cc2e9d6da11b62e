/*
 * Connects the contact rows to the shared link table and opens links through one replaceable
 * opener. open looks up the link for a contact, hands its address to the opener and turns a
 * refusal into a toast and false.
 */
#include "feature/profile/controller/contact_support_logic.h"

#include "core/toast/qent_toast.h"
#include "feature/profile/model/contact_links.h"

using namespace Qt::StringLiterals;

namespace osvara::profile {
namespace {

std::shared_ptr<UrlOpener> &sharedOpener()
{
    // Created on first use and shared by the whole process. Returning a reference to the pointer
    // lets provideOpener swap it in place.
    static std::shared_ptr<UrlOpener> opener = std::make_shared<DesktopUrlOpener>();
    return opener;
}

const ContactLink &linkOf(ContactSupportLogic::Contact contact)
{
    const ContactLinks &links = ContactLinks::shared();
    switch (contact) {
    case ContactSupportLogic::Contact::SupportEmail:
        return links.supportEmail;
    case ContactSupportLogic::Contact::SupportPage:
        return links.supportPage;
    case ContactSupportLogic::Contact::X:
        return links.x;
    case ContactSupportLogic::Contact::Instagram:
        // Instagram leaves the switch for the return below, which also gives a value outside the
        // enum a valid link.
        break;
    }
    return links.instagram;
}

} // namespace

void ContactSupportLogic::provideOpener(std::shared_ptr<UrlOpener> opener)
{
    // A null opener restores the desktop one, so opener() can dereference without a check.
    sharedOpener() = opener ? std::move(opener) : std::make_shared<DesktopUrlOpener>();
}

UrlOpener &ContactSupportLogic::opener()
{
    return *sharedOpener();
}

QString ContactSupportLogic::supportEmail() const
{
    return ContactLinks::shared().supportEmail.value;
}

QString ContactSupportLogic::supportPage() const
{
    return ContactLinks::shared().supportPage.value;
}

QString ContactSupportLogic::x() const
{
    return ContactLinks::shared().x.value;
}

QString ContactSupportLogic::instagram() const
{
    return ContactLinks::shared().instagram.value;
}

bool ContactSupportLogic::open(Contact contact)
{
    if (opener().openUrl(linkOf(contact).url))
        return true;
    core::QentToast::showError(u"Could not open this contact link."_s, u"Error"_s);
    return false;
}

} // namespace osvara::profile
