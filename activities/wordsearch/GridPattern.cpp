#include "activities/wordsearch/GridPattern.h"

#include <algorithm>
#include <cmath>

#include "activities/wordsearch/Pieces.h"

std::vector<NodeRef> GridPattern::ReturnObjects(const std::vector<NodeRef>& tiles, rt::Vec2 start,
                                                rt::Vec2 end) {
    // Grid positions are whole numbers kept in a float vector: compare them as integers.
    auto whole = [](float f) { return long(std::lround(f)); };
    const long sx = whole(start.x), sy = whole(start.y), ex = whole(end.x), ey = whole(end.y);
    returnList.clear();
    for (const NodeRef& t : tiles) {
        LetterPress* lp = t ? t->get<LetterPress>() : nullptr;
        if (!lp) continue;
        const long px = whole(lp->gridPos.x), py = whole(lp->gridPos.y);
        if (px == sx && px == ex && sy <= py && py <= ey) { // same row, to the right
            returnList.push_back(t);
            reverse = false;
        } else if (px == sx && px == ex && ey <= py && py <= sy) { // same row, to the left
            returnList.push_back(t);
            reverse = true;
        } else if (py == sy && py == ey && ex <= px && px <= sx) { // same column, upward
            returnList.push_back(t);
            reverse = true;
        } else if (py == sy && py == ey && sx <= px && px <= ex) { // same column, downward
            returnList.push_back(t);
            reverse = false;
        }
    }
    std::vector<NodeRef> line = returnList;
    if (reverse) std::reverse(line.begin(), line.end());
    if (line.empty()) return xList;
    xList = line;
    return line;
}
