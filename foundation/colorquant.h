#pragma once

#include "foundation/pal.h"

#include <QImage>

// One node of the colour octree. A leaf sums the pixels that reached it; a
// non-leaf has up to eight children, chosen by one bit of each channel.
struct QOctreeNode {
    bool leaf = false;
    int pixelCount = 0;
    // 64-bit sums: a large image of bright pixels overflows 32 bits.
    qint64 redSum = 0;
    qint64 greenSum = 0;
    qint64 blueSum = 0;
    QOctreeNode* nextReducible = nullptr; // next non-leaf of the same level
    QOctreeNode* children[8] = {};

    // A node at `level`: a leaf when level == colorBits (counted in
    // leafCount), otherwise pushed at the head of that level's reducible list.
    QOctreeNode(int level, int colorBits, int& leafCount, QOctreeNode* (&reducible)[8]);
    ~QOctreeNode();

    QOctreeNode(const QOctreeNode&) = delete;
    QOctreeNode& operator=(const QOctreeNode&) = delete;
};

// Reduces the colours of a true-colour image to at most maxColors colours
// with an octree whose leaves lie at depth colorBits (8 keeps full channel
// precision; fewer bits group colours by their top bits).
class QColorQuantizer
{
public:
    QColorQuantizer(int maxColors, int colorBits);
    ~QColorQuantizer();

    QColorQuantizer(const QColorQuantizer&) = delete;
    QColorQuantizer& operator=(const QColorQuantizer&) = delete;

    // Adds every pixel (converted to 32-bit RGB), rows from the top; the tree
    // is reduced after any pixel that takes it above maxColors leaves.
    bool processImage(const QImage& image);

    // All 256 entries are cleared to (0,0,0,0), then the leaf colours are
    // written from entry 0 in octree order. With no colour added the table
    // stays all zero.
    void getColorTable(QRGBA (&table)[256]);

    static void addColor(QOctreeNode*& node, uchar r, uchar g, uchar b, int colorBits, int level,
        int& leafCount, QOctreeNode* (&reducible)[8]);
    // Merges the children of the most recently created non-leaf of the deepest
    // level that has one. False when no node is left to merge.
    static bool reduceTree(int colorBits, int& leafCount, QOctreeNode* (&reducible)[8]);
    static void getPaletteColors(const QOctreeNode* node, QRGBA (&table)[256], int& index);

    int colorCount() const { return leafCount; }

private:
    QOctreeNode* root = nullptr;
    int leafCount = 0;
    QOctreeNode* reducible[8] = {};
    int maxColors;
    int colorBits;
};
