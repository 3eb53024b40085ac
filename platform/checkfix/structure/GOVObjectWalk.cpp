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
                if (node.isArray()) {
                    for (auto& item : node.aitems())
                        if (!item.isIndirect()) stack.push_back(item);
                } else if (node.isDictionary() || node.isStream()) {
                    QPDFObjectHandle dict = node.isStream() ? node.getDict() : node;
                    for (auto& [key, value] : dict.ditems())
                        if (!value.isIndirect()) stack.push_back(value);
                }
            } catch (const std::exception&) {
                // A damaged object: the rest are still visited.
            }
        }
    }
}
