/* SPDX-License-Identifier: MIT */
/* XsoapStringList and XsoapCertificateSet records as a request brings them,
 * built from literals: nullptr items stand for nil texts, an absent list for
 * a list that the request leaves out. */
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "rixsoapH.h"

namespace rixtest {

using Texts = std::vector<const char *>;

class StringList {
public:
    explicit StringList(const Texts &texts)
    {
        for (const char *text : texts)
            items_.push_back(const_cast<char *>(text));
        list_.size = static_cast<int>(items_.size());
        list_.items = items_.empty() ? nullptr : items_.data();
    }
    StringList(const StringList &) = delete;
    StringList &operator=(const StringList &) = delete;

    XsoapStringList *get() { return &list_; }

private:
    std::vector<char *> items_;
    XsoapStringList list_;
};

class CertificateRecord {
public:
    CertificateRecord(std::optional<Texts> certificates, std::optional<Texts> authorities,
                      std::optional<Texts> trusted = std::nullopt)
    {
        record_.certificates = list(0, certificates);
        record_.ca_certificates = list(1, authorities);
        record_.trusted_certificates = list(2, trusted);
    }
    CertificateRecord(const CertificateRecord &) = delete;
    CertificateRecord &operator=(const CertificateRecord &) = delete;

    XsoapCertificateSet *get() { return &record_; }

private:
    XsoapStringList *list(int index, const std::optional<Texts> &texts)
    {
        if (!texts)
            return nullptr;
        lists_[index].emplace(*texts);
        return lists_[index]->get();
    }

    std::array<std::optional<StringList>, 3> lists_;
    XsoapCertificateSet record_{};
};

// The texts of a list that the library filled.
inline std::vector<std::string> texts_of(const XsoapStringList *list)
{
    std::vector<std::string> texts;
    for (int i = 0; list && i < list->size; ++i)
        texts.emplace_back(list->items[i] ? list->items[i] : "(NULL)");
    return texts;
}

} // namespace rixtest
