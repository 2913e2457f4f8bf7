/*
 * Builds a colour octree one pixel at a time and turns its leaves into palette entries.
 * processImage sends each pixel from the root down through addColor, and calls reduceTree while
 * there are more leaves than allowed. getColorTable then walks the tree and writes one averaged
 * colour per leaf. The root, the leaf count and the reducible lists outlast a call, so several
 * images processed before getColorTable share one palette.
 */
#include "foundation/colorquant.h"

#include <algorithm>
#include <iterator>

QOctreeNode::QOctreeNode(int level, int colorBits, int& leafCount, QOctreeNode* (&reducible)[8])
    : leaf(level == colorBits)
{
    if (leaf) {
        ++leafCount;
    } else if (level >= 0 && level < 8) {
        nextReducible = reducible[level];
        reducible[level] = this;
    }
}

QOctreeNode::~QOctreeNode()
{
    // The node is not taken off its level's reducible list here. reduceTree can still delete nodes
    // singly, because it deletes only leaves, which are on no list.
    for (QOctreeNode* child : children)
        delete child;
}

QColorQuantizer::QColorQuantizer(int maxColors, int colorBits)
    // Eight levels is all a byte holds; at least one colour must survive, or
    // the reduction could never bring the tree within bounds.
    : maxColors(qMax(1, maxColors))
    , colorBits(qBound(0, colorBits, 8))
{
}

QColorQuantizer::~QColorQuantizer()
{
    delete root;
}

bool QColorQuantizer::processImage(const QImage& image)
{
    if (image.isNull())
        return true;
    const QImage rgb = image.format() == QImage::Format_RGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb c = line[x];
            addColor(root, uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), colorBits, 0,
                leafCount, reducible);
            // One merge may not be enough: a node with a single child becomes a leaf in its place
            // and the count stays the same.
            while (leafCount > maxColors) {
                if (!reduceTree(colorBits, leafCount, reducible))
                    break;
            }
        }
    }
    return true;
}

void QColorQuantizer::getColorTable(QRGBA (&table)[256])
{
    std::fill(std::begin(table), std::end(table), QRGBA(0, 0, 0, 0));
    int index = 0;
    if (root)
        getPaletteColors(root, table, index);
}

void QColorQuantizer::addColor(QOctreeNode*& node, uchar r, uchar g, uchar b, int colorBits,
    int level, int& leafCount, QOctreeNode* (&reducible)[8])
{
    QOctreeNode** slot = &node;
    for (;;) {
        if (!*slot)
            *slot = new QOctreeNode(level, colorBits, leafCount, reducible);
        QOctreeNode* n = *slot;
        // A node merged earlier is a leaf above full depth, so later pixels of its colour range
        // stop here and its children do not grow back.
        if (n->leaf || level >= 8) {
            n->pixelCount += 1;
            n->redSum += r;
            n->greenSum += g;
            n->blueSum += b;
            return;
        }
        const int shift = 7 - level;
        // Red gives bit 2, green bit 1 and blue bit 0. For (200, 100, 50), level 0 reads the top
        // bits 1, 0, 0 and takes child 4; level 1 reads 1, 1, 0 and takes child 6.
        const int child
            = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
        slot = &n->children[child];
        ++level;
    }
}

bool QColorQuantizer::reduceTree(int colorBits, int& leafCount, QOctreeNode* (&reducible)[8])
{
    int level = qMin(colorBits, 8) - 1;
    while (level > 0 && !reducible[level])
        --level;
    if (level < 0 || !reducible[level])
        return false;
    // No deeper level has a non-leaf, so the children of this node are all leaves and their sums
    // are complete.
    QOctreeNode* node = reducible[level];
    reducible[level] = node->nextReducible;
    node->nextReducible = nullptr;

    int merged = 0;
    for (QOctreeNode*& child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        delete child;
        child = nullptr;
        ++merged;
    }
    node->leaf = true;
    // The children go and the node itself becomes a leaf: merging three children lowers the count
    // by two.
    leafCount += 1 - merged;
    return true;
}

void QColorQuantizer::getPaletteColors(const QOctreeNode* node, QRGBA (&table)[256], int& index)
{
    if (!node)
        return;
    if (!node->leaf) {
        for (const QOctreeNode* child : node->children)
            getPaletteColors(child, table, index);
        return;
    }
    // A quantizer allowed more than 256 colours keeps only the first 256.
    if (index >= 256)
        return;
    QRGBA& c = table[index++];
    if (node->pixelCount == 0) {
        c = QRGBA(0, 0, 0, 255);
        return;
    }
    const qint64 n = node->pixelCount;
    // The mean is rounded down: red values 255 and 254 sum to 509 and give 254.
    auto channel = [n](qint64 sum) { return uchar(qBound(qint64(0), sum / n, qint64(255))); };
    c = QRGBA(channel(node->redSum), channel(node->greenSum), channel(node->blueSum), 255);
}
