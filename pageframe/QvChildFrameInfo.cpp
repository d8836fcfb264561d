// The information and service menus of the main window: fixed information commands, the items of
// "InfoTree.ini" and "ServiceTree.ini", the user's own web links and trading programs, and the
// typed quick codes 71-76. Every item ends as a link text that the two link openers carry out.
#include "chartbase/MainDataObject.h"
#include "chartbase/RequestBatch.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoMenuIds.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "market/CommDataManager.h"
#include "market/PageFrameState.h"
#include "mfc/Afx.h"
#include "pageframe/ExternalPrograms.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/FrameServices.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"

namespace {

// The first three names are sections of the application profile, so their links count as the
// user's own. The fourth is looked for inside section names of InfoTree.ini and doubles as a link
// name that OpenInfoLink recognises.
constexpr LPCSTR kWebLinks = "外部超连接设置";
constexpr LPCSTR kTradingPrograms = "外部委托设置";
constexpr LPCSTR kSingleLinks = "单独菜单项连接";
constexpr LPCSTR kOnlineStockGroup = "网上个股资料";
// The stock-pool web service (the information web server's page).
constexpr LPCSTR kStockPoolLink = "https://localhost/stockpool/index.asp?user=%%USER&password=%%PASSWORD&param=%s;Url";

// Replaces every occurrence of the placeholder, whatever its case.
CString ReplaceNoCase(const CString& text, LPCSTR placeholder, const CString& value) {
  // The search runs on lower-case copies while the kept text is cut from the original at the same
  // positions. With "a?u=%%user&x" and the value "bob", the match is at 4, the result becomes
  // "a?u=bob", from moves to 10 and the tail "&x" is added. Inserted values are not searched
  // again. The placeholder must not be empty, because the loop advances by its length.
  CString lower = text, wanted = placeholder, result;
  lower.MakeLower();
  wanted.MakeLower();
  int from = 0;
  for (int at = lower.Find(wanted); at >= 0; at = lower.Find(wanted, from)) {
    result += text.Mid(from, at - from) + value;
    from = at + wanted.GetLength();
  }
  return result + text.Mid(from);
}

// The value of the index-th key of a profile section that has a value; empty when none.
CString ProfileLinkAt(LPCSTR section, int index) {
  CStringArray keys;
  const CString profile = GetAppProfilePath();
  ReadProfileSectionKeys(section, keys, profile);
  // Only keys with a value are counted: for A empty, B=x and C=y, index 0 gives x and index 1
  // gives y.
  int running = 0;
  for (int i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (!ReadProfileString(section, keys[i], value, profile) || value.IsEmpty()) continue;
    if (running++ == index) return value;
  }
  return CString();
}

CString ProfileText(LPCSTR section, LPCSTR key) {
  CString value;
  ReadProfileString(section, key, value, GetAppProfilePath());
  return value;
}

// Chat needs both the library in the program folder and a nonzero profile switch; 1 is the default
// passed for that switch.
BOOL IsChatAvailable() {
  return GetFileAttributes(GetProgramDir() + "zuduv.dll") != INVALID_FILE_ATTRIBUTES &&
         ReadProfileIntDefault("system", "聊天精灵", 1, GetAppProfilePath()) != 0;
}

// The order is tied to the quick codes 71 to 76: OnInfoCommand takes entry -id - 71, so id -73
// picks index 2.
constexpr LPCSTR kQuickCodeKeys[] = {"上证信息", "深证信息", "券商信息1", "券商信息2", "财经信息", "紧急公告"};

}  // namespace

// The result is the 1-based place in the table, 0 for an unknown or null keyword. The order must
// stay: callers compare with 3, 4 and 5, and the number also travels as StockScope::id, where the
// drag handler gives 2, 3 and 5 their own treatment.
int GetMenuLinkType(LPCSTR keyword) {
  static const LPCSTR kKinds[] = {"url", "urlie", "txt", "xiadan", "urlnotBar"};
  if (!keyword) return 0;
  for (int i = 0; i < 5; ++i)
    if (_stricmp(keyword, kKinds[i]) == 0) return i + 1;
  return 0;
}

CString FillLinkPlaceholders(const CString& target, const CString& user, const CString& password, LPCSTR code) {
  // The password travels only inside an encrypted address.
  const BOOL secure = target.Left(8).CompareNoCase("https://") == 0;
  // The scheme is judged on the target as it came, before anything is filled in. For other schemes
  // the password placeholder is replaced by nothing rather than left in the address. Without a
  // code, %s stays in the text.
  CString text = ReplaceNoCase(target, "%%USER", user);
  text = ReplaceNoCase(text, "%%PASSWORD", secure ? password : CString());
  if (code && *code && text.Find("%s") >= 0) text.Replace("%s", code);
  return text;
}

// ---- link openers

CString CQvChildFrame::FillLink(const CString& target) {
  // Without a quotes link both texts stay empty and their placeholders vanish from the address.
  // The strnlen bounds keep the copy inside the 64 characters read from each field even when no
  // terminator is found.
  CString user, password;
  if (CCommLink* quotes = GetCommManager()->GetSiteLink(COMM_CLASS_QUOTES)) {
    user = CString(quotes->m_params.szUserId, (int)strnlen(quotes->m_params.szUserId, 64));
    password = CString(quotes->m_params.szPassword, (int)strnlen(quotes->m_params.szPassword, 64));
  }
  // The stock comes from the active page frame, which need not be this one.
  CString code;
  if (CQvChildFrame* active = GetActivePageFrame())
    if (CStockInfo* stock = active->GetCurrentStock())
      code = CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, sizeof stock->m_code.szCode));
  return FillLinkPlaceholders(target, user, password, code.IsEmpty() ? nullptr : (LPCSTR)code);
}

void CQvChildFrame::SendInfoTreeRequest(LPCSTR name, LPCSTR section, LPCSTR file, DWORD requester) {
  CQvChildFrame* active = GetActivePageFrame();
  if (!active) return;
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(nullptr, (BYTE)NextRequestSerial(1), &length, 0x502, "%s特色资讯路径",
                                  GetRequesterId(), nullptr, name, section, file);
  if (packet && length > 0) {
    // A nonzero requester overwrites the four bytes at offset 4 of the finished packet, so this
    // must come after building and before sending; 0 leaves the packet as built.
    if (requester) memcpy(packet + 4, &requester, 4);
    // An information menu's list goes where the browser's own poll of that list goes: on the
    // information connection while it is up (it keeps the published items the quote connection
    // lacks); otherwise the packet's class decides.
    CCommDataManager* manager = active->GetCommManager();
    CCommLink* info = manager && file && _stricmp(file, "InfoTree.ini") == 0 ? manager->GetSiteLink(COMM_CLASS_INFO) : nullptr;
    if (info && info->HasHandle() && info->IsConnected()) active->SendRequestOnLink(packet, length, 1, COMM_CLASS_INFO);
    else active->SendRequest(packet, length, 1, 0);
  }
  // This method frees the packet after either way of sending. The delete stands outside the test
  // so that a packet of length 0 is released too.
  delete[] packet;
}

// A link reads "target;kind;further fields". The kind decides between starting a program,
// launching a trading program, opening a page, or asking the server for the entry by name and
// section. userLink tells that the link came from the user's profile and matters only for trading
// programs.
void CQvChildFrame::OpenInfoLink(LPCSTR link, LPCSTR name, LPCSTR section, BOOL userLink) {
  CQvChildFrame* active = GetActivePageFrame();
  if (!active || !link) return;
  CStringArray fields;
  SplitStringByText(link, ";", fields);
  if (fields.GetSize() >= 2) {
    const CString kind = fields[1];
    // These two kinds are compared with their exact case, unlike the keywords of GetMenuLinkType.
    if (kind == "EXE" || kind == "Extern") {
      StartProgramInFolder(ResolveLinkProgram(fields[0], kind == "Extern"), CString());
    } else {
      const int type = GetMenuLinkType(kind);
      if (type == 4) {
        LaunchTradingLink(fields, userLink);
        return;
      }
      if (type == 3) {
        // For a "txt" link the scope with id 3 only brings up the browser page, as the drag
        // handler opens no item for it. SendMessage returns after that, so the page is asked for
        // before the text is requested.
        StockScope scope;
        scope.id = 3;
        scope.SetName(fields[0]);
        active->SendMessage(g_nMsgCompileDragData, 0x1009, (LPARAM)&scope);
        SendInfoTreeRequest(name, section, "InfoTree.ini", 0x502);
        return;
      }
      if (type != 0) {
        StockScope scope;
        scope.id = type;
        scope.SetName(FillLink(fields[0]));
        // Command 0x1013 makes the drag handler pass 0 instead of 1 to OpenInfoItem.
        const WPARAM command = type == 5 ? 0x1013 : 0x1009;
        CQvChildFrame* target = active;
        // Links of the online stock group first open page 28491 and the message goes to that
        // frame; if no such frame results, the active one keeps it.
        if (name && strstr(name, kOnlineStockGroup)) {
          CWnd* page = Host<CPageTemplateHost>().OpenTemplatePage(28491, TRUE);
          if (page && page->IsKindOf(RUNTIME_CLASS(CQvChildFrame))) target = static_cast<CQvChildFrame*>(page);
        }
        target->SendMessage(g_nMsgCompileDragData, command, (LPARAM)&scope);
        return;
      }
    }
  }
  // Reached by links with fewer than two fields, by unknown kinds, and after an EXE or Extern link
  // has been handled.
  SendInfoTreeRequest(name, section, "InfoTree.ini", 0);
}

void CQvChildFrame::LaunchTradingLink(const CStringArray& fields, BOOL userLink) {
  // Trailing fields may be missing and then read as empty. Field 1 is the kind, already used by
  // the caller.
  auto field = [&](int i) { return i < fields.GetSize() ? fields[i] : CString(); };
  const CString name = field(0);
  CString path = field(2);
  CString folder = field(5);
  if (name.IsEmpty() || path.IsEmpty() || name == "无" || path == "无") return;
  // A path counts as complete only with both a colon and a backslash. Anything else is resolved,
  // and the folder field is then replaced by the folder of the resolved program, closing backslash
  // included: "C:\T\a.exe" gives "C:\T\".
  if (path.Find(':') < 0 || path.Find('\\') < 0) {
    path = ResolveLinkProgram(path, FALSE);
    if (path.IsEmpty()) return;
    folder = path.Left(path.ReverseFind('\\') + 1);
  } else if (!userLink) {
    // A server's link names no program of its own choosing outside the program folder.
    WriteRunLog("trading program of a server link refused: " + path);
    return;
  }
  LaunchExternalProgram(path, field(3), folder, field(4));
}

void CQvChildFrame::OpenServiceLink(LPCSTR link, LPCSTR name, LPCSTR section) {
  CQvChildFrame* active = GetActivePageFrame();
  if (!link) return;
  CStringArray fields;
  SplitStringByText(link, ";", fields);
  if (fields.GetSize() < 2) return;
  const int type = GetMenuLinkType(fields[1]);
  // All five types, "xiadan" included, go to the drag handler as page items here, so a service
  // link does not reach LaunchTradingLink.
  if (type >= 1 && type <= 5) {
    if (!active) return;
    StockScope scope;
    scope.id = type;
    scope.SetName(FillLink(fields[0]));
    active->SendMessage(g_nMsgCompileDragData, 0x1009, (LPARAM)&scope);
    return;
  }
  if (fields[1] == "express") {
    if (!active || !active->GetCurrentStock()) return;
    // Exactly two fields open the formula compiler; this test also guards the reads of fields[2]
    // below.
    if (fields.GetSize() == 2) {
      Host<CFormulaPluginHost>().OpenFormulaCompile(active->m_hWnd);
    } else if (fields[2] == "Select") {
      FormulaPluginRequest request;
      request.code = 0x900;
      request.title = fields[0];
      request.jobSlot = TRUE;
      Host<CFormulaPluginHost>().OpenFormulaPlugin(request);
    } else if (fields[2] == "Tech") {
      // Command 0x1003 hands the name to the current page when its kind is 3 to 5; other pages
      // ignore it.
      StockScope scope;
      scope.SetName(fields[0]);
      active->SendMessage(g_nMsgCompileDragData, 0x1003, (LPARAM)&scope);
    }
    return;
  }
  if (fields[1] == "info") return;  // saved live commentary: the information browser's
  SendInfoTreeRequest(name, section, "ServiceTree.ini", 0);
}

// The constant splits into an address and "Url", which is type 1, so name and section are not used
// for a request. The address is https, so the password is filled in.
void CQvChildFrame::OpenStockPoolLink() { OpenServiceLink(kStockPoolLink, "股票池", "菜单1"); }

// ---- commands

void CQvChildFrame::OnInfoCommand(int id) {
  // ExecuteScopeCommand passes the typed codes 71 to 76 as negative ids, which keeps them apart
  // from menu commands.
  if (id <= -71 && id >= -76) {
    CString key, section;
    const CString link = FindMenuIniEntry("InfoTree.ini", 0, &key, &section, kQuickCodeKeys[-id - 71]);
    if (link.IsEmpty()) {
      Host<CDialogHost>().Ask("无此信息!", "提示", MB_ICONEXCLAMATION);
      return;
    }
    OpenInfoLink(link, key, section, FALSE);
    return;
  }
  // Every case here returns, so an id named below does not reach the recorded entries or the
  // number ranges after the switch.
  switch (id) {
    case ID_BROWSER: {
      CWnd* page = Host<CPageTemplateHost>().OpenTemplatePage(28691, TRUE);
      const CString address = ProfileText("默认浏览器地址", "地址");
      CWnd* first = page ? page->GetWindow(GW_CHILD) : nullptr;
      if (CInfoViewLink* info = dynamic_cast<CInfoViewLink*>(first))
        if (!address.IsEmpty()) info->OpenInfoItem(address, 0);
      return;
    }
    case ID_TRADING_BAR:
    case ID_SHOW_INFO_TREE:
      Host<CBarSwitchHost>().ToggleBar(id);
      return;
    case ID_INFO_PROVIDER:
    case ID_CHAT_FIRST:
    case ID_CHAT_SECOND:
    case ID_CHAT_LAST:
    case ID_INFO_SEARCH:
    case ID_INFO_FAVOURITES:
    case ID_INFO_MODULE:
    case ID_INFO_MANAGE:
    case ID_LIVE_COMMENTARY:
      // Only these three ids depend on the chat library; the other commands of this group go
      // straight to the dialog host.
      if (id >= 28503 && id <= 28505 && !IsChatAvailable()) return;
      Host<CDialogHost>().RunDialogCommand((UINT)id, this);
      return;
    case ID_FORUM_PAGE:
      OpenTemplateWithItem(28497, (UINT)id);
      return;
    case ID_SINGLE_LINK_2:
      OpenInfoLink(ProfileText(kSingleLinks, "Url2"), nullptr, nullptr, TRUE);
      return;
    case ID_INFO_SETTINGS:
      ShowSystemSettingsSheet(this, 10020);
      return;
    case ID_SINGLE_LINK:
      OpenInfoLink(ProfileText(kSingleLinks, "Url"), nullptr, nullptr, TRUE);
      return;
    default:
      break;
  }
  CString recordedSection, recordedKey;
  BOOL profileLink = FALSE;
  // The record must be consulted before the ranges, because a range counts filled keys only. With
  // A empty and B filled, B's menu id is 28576, yet ProfileLinkAt with index 1 would open the
  // filled key after B.
  const BOOL recorded = LookUpInfoMenuEntry((UINT)id, &recordedSection, &recordedKey, &profileLink);
  if (recorded && profileLink) {
    // A listed web link or trading program opens its own key's value.
    const CString link = ProfileText(recordedSection, recordedKey);
    if (!link.IsEmpty()) OpenInfoLink(link, nullptr, nullptr, TRUE);
    return;
  }
  // Fallback for ids without a profile record: 28576 opens the second filled key.
  if (id >= 28575 && id <= 28578) {
    OpenInfoLink(ProfileLinkAt(kWebLinks, id - 28575), nullptr, nullptr, TRUE);
    return;
  }
  if (id >= 28581 && id <= 28584) {
    OpenInfoLink(ProfileLinkAt(kTradingPrograms, id - 28581), nullptr, nullptr, TRUE);
    return;
  }
  if ((id >= 28513 && id <= 28574) || id == 28580 || (id >= 28587 && id <= 28690)) {
    // The entry the menu's builder recorded for the id; counting over the file only for ids no
    // builder handed out.
    CString key, section;
    const CString link = recorded ? FindSectionEntry("InfoTree.ini", 0, &key, recordedSection, recordedKey)
                                  : FindMenuIniEntry("InfoTree.ini", id - 28514, &key, &section, nullptr);
    // FindSectionEntry does not fill the section here, and OpenInfoLink needs it to name the entry
    // in a request.
    if (recorded) section = recordedSection;
    if (!link.IsEmpty()) OpenInfoLink(link, key, section, FALSE);
  }
}

void CQvChildFrame::OnInfoCommandRange(UINT id) { OnInfoCommand((int)id); }

void CQvChildFrame::OnUpdateInfoCommand(CCmdUI* ui) {
  const UINT id = ui->m_nID;
  CMenu* menu = ui->m_pMenu;
  if (id == 28513 || id == 28573) {
    Host<CMainWindowHost>().BuildInfoItemMenu(ui);
    return;
  }
  if (!IsCommandOffered(id)) {
    ui->Enable(FALSE);
    return;
  }
  if (id == ID_INFO_PROVIDER) {
    CStringArray sections;
    ReadProfileSectionKeys(nullptr, sections, GetSpecialPath(SF_SETTING) + "infopath.ini");
    // Choosing a provider needs at least two sections in the file.
    ui->Enable(sections.GetSize() > 1);
    return;
  }
  if (id == 28503) {
    if (menu && !IsChatAvailable()) {
      // MFC steps m_nIndex after this handler. Deleting item 3 of 8 sets the limit to 7 and the
      // index to 2, so the next step lands on 3, the item that moved up.
      menu->DeleteMenu(id, MF_BYCOMMAND);
      ui->m_nIndexMax = menu->GetMenuItemCount();
      if (ui->m_nIndex > 0) --ui->m_nIndex;
    }
    return;
  }
  // With m_pSubMenu set, m_pMenu is the parent that holds the pop-up, and the entries would be
  // appended to the wrong menu.
  if ((id == 28574 || id == 28580) && menu && !ui->m_pSubMenu) {
    CStringArray keys;
    ReadProfileSectionKeys(id == 28574 ? kWebLinks : kTradingPrograms, keys, GetAppProfilePath());
    // With no keys the placeholder item stays as it is.
    if (keys.GetSize() == 0) return;
    menu->DeleteMenu(id, MF_BYCOMMAND);
    const LPCSTR section = id == 28574 ? kWebLinks : kTradingPrograms;
    const UINT first = id == 28574 ? 28575 : 28581;
    // The first four keys take their list's commands, later ones free generated ids (the ids
    // after the fourth are fixed commands); each id is recorded with its key, so a chosen entry
    // opens its own value however many keys are empty.
    ClearProfileLinkEntries(section);
    for (int i = 0; i < keys.GetSize(); ++i) {
      // For web links i = 2 asks for 28577, while i = 5 passes 0 to get a generated id. A returned
      // 0 means no id, and the key gets no menu item.
      const UINT entryId = RecordProfileLinkEntry(i < 4 ? first + i : 0, section, keys[i]);
      if (entryId) menu->AppendMenu(MF_STRING, entryId, keys[i]);
    }
    ui->m_nIndexMax = menu->GetMenuItemCount();
    // MFC's next step reaches the limit, so the appended entries are not visited in this pass.
    ui->m_nIndex = ui->m_nIndexMax - 1;
  }
}

void CQvChildFrame::OnInfoTreeCommand(UINT id) {
  if (id == 28694) {
    Host<CDialogHost>().RunDialogCommand(id, this);
    return;
  }
  if (id != 28696) return;
  CStringArray links, keys;
  CMenu popup;
  if (!BuildOnlineStockMenu(popup, links, keys)) return;
  CPoint at;
  GetCursorPos(&at);
  const UINT chosen = popup.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, this);
  // A cancelled menu returns 0. Otherwise id k belongs to links[k - 1] and keys[k - 1]; the group
  // text goes in as the name so that OpenInfoLink opens the stock page.
  if (chosen >= 1 && (INT_PTR)chosen <= links.GetSize())
    OpenInfoLink(links[chosen - 1], kOnlineStockGroup, keys[chosen - 1], FALSE);
}

// Fills links and keys in parallel from every section whose name contains the group text, and
// returns their count; 0 tells the caller to show nothing. Both arrays must arrive empty, since
// their size supplies the menu ids.
int CQvChildFrame::BuildOnlineStockMenu(CMenu& popup, CStringArray& links, CStringArray& keys) {
  const CString path = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, path);
  if (!popup.CreatePopupMenu()) return 0;
  for (int s = 0; s < sections.GetSize(); ++s) {
    if (sections[s].Find(kOnlineStockGroup) < 0) continue;
    CStringArray names;
    ReadProfileSectionKeys(sections[s], names, path);
    for (int k = 0; k < names.GetSize(); ++k) {
      // A key with this name draws a separator and takes no place in the arrays, so the numbering
      // stays aligned.
      if (names[k] == "菜单分割条") {
        popup.AppendMenu(MF_SEPARATOR);
        continue;
      }
      CString value;
      if (!ReadProfileString(sections[s], names[k], value, path) || value.IsEmpty()) continue;
      links.Add(value);
      keys.Add(names[k]);
      // The size is read after adding, so ids start at 1 and leave 0 for a cancelled menu.
      popup.AppendMenu(MF_STRING, (UINT)links.GetSize(), names[k]);
    }
  }
  return (int)links.GetSize();
}

void CQvChildFrame::OnServiceTreeCommand(UINT id) {
  // This is the id of the notice that OnUpdateServiceCommand puts in the menu; choosing it does
  // nothing. Real entries count from there, so 41123 asks for index 1.
  if (id == 41122) return;
  CString key, section;
  const CString link = FindMenuIniEntry("ServiceTree.ini", (int)id - 41122, &key, &section, nullptr);
  if (link.IsEmpty()) {
    Host<CDialogHost>().Ask("无此信息!", "提示", MB_ICONEXCLAMATION);
    return;
  }
  OpenServiceLink(link, key, section);
}

void CQvChildFrame::OnUpdateServiceCommand(CCmdUI* ui) {
  // The user right of the service menu is granted to no one in this terminal.
  CMenu* menu = ui->m_pMenu;
  if (!menu || ui->m_pSubMenu) return;
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
  menu->AppendMenu(MF_STRING, 41122, "请登陆!用户功能限制");
  // Index 0 with a limit of 1 ends MFC's pass over the menu, so the new notice is not itself put
  // through an update.
  ui->m_nIndex = 0;
  ui->m_nIndexMax = menu->GetMenuItemCount();
}
