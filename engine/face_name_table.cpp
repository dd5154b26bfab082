// The Chinese face names whose fonts get a Latin name in generated identifiers.
#include "font_naming.h"

namespace gw {

// The Chinese names are GBK bytes written as escapes, so that any compiler builds them alike
// whatever its execution character set.
const FaceNameRow FaceNameTable[kFaceNameRows] = {
    {"\xcb\xce\xcc\xe5", "SimSun"},                       // 宋体
    {"\xba\xda\xcc\xe5", "SimHei"},                       // 黑体
    {"\xd3\xd7\xd4\xb2", "YouYuan"},                      // 幼圆
    {"\xd0\xc2\xcb\xce\xcc\xe5", "NewSimSun"},            // 新宋体
    {"\xc1\xa5\xca\xe9", "LiSu"},                         // 隶书
    {"\xbf\xac\xcc\xe5_GB2312", "KaiTi"},                 // 楷体_GB2312
    {"\xbb\xaa\xce\xc4\xd6\xd0\xcb\xce", "STZhongSong"},  // 华文中宋
    {"\xbb\xaa\xce\xc4\xd0\xd0\xbf\xac", "STXingKai"},    // 华文行楷
    {"\xbb\xaa\xce\xc4\xd0\xc2\xce\xba", "STXinWei"},     // 华文新魏
    {"\xbb\xaa\xce\xc4\xcf\xb8\xba\xda", "STXiHei"},      // 华文细黑
    {"\xbb\xaa\xce\xc4\xb7\xc2\xcb\xce", "STFangSong"},   // 华文仿宋
    {"\xbb\xaa\xce\xc4\xb2\xca\xd4\xc6", "STCaiYun"},     // 华文彩云
    {"\xb7\xc2\xcb\xce_GB2312", "FangSong_GB2312"},       // 仿宋_GB2312
    {"\xb7\xbd\xd5\xfd\xd2\xa6\xcc\xe5", "FZYaoTi"},      // 方正姚体
    {"\xb7\xbd\xd5\xfd\xca\xe6\xcc\xe5", "FZShuTi"},      // 方正舒体
};

}  // namespace gw
