#include "GOVObjectWalk.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

void GOVWalkObjects(QPDF& qpdf, const std::function<void(long long objNum, QPDFObjectHandle& node)>& visit) {
    std::vector<QPDFObjectHandle> objects;
    try {
        objects = qpdf.getAllObjects();
    } catch (const std::exception&) {
        return;
    }
    std::vector<QPDFObjectHandle> stack;
    for (QPDFObjectHandle& object : objects) {
        const long long num = object.getObjectID();
        stack.assign(1, object);
        while (!stack.empty()) {
            QPDFObjectHandle node = stack.back();
            stack.pop_back();
            try {
                visit(num, node);
                // The items are taken in one copy each: the library's item iterators look
                // every item up again (and copy a dictionary's keys) per step.
                if (node.isArray()) {
                    for (QPDFObjectHandle& item : node.getArrayAsVector())
                        if (!item.isIndirect()) stack.push_back(std::move(item));
                } else if (node.isDictionary() || node.isStream()) {
                    QPDFObjectHandle dict = node.isStream() ? node.getDict() : node;
                    // Keys with a null value count as absent.
                    for (auto& [key, value] : dict.getDictAsMap())
                        if (!value.isIndirect() && !value.isNull()) stack.push_back(std::move(value));
                }
            } catch (const std::exception&) {
                // A damaged object: the rest are still visited.
            }
        }
    }
}
