<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The window's source texts are Chinese already: each is its own translation. -->
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>Widget</name>
    <message>
        <source>端口</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>起始波特率</source>
        <translation>起始波特率</translation>
    </message>
    <message>
        <source>更新波特率</source>
        <translation>更新波特率</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>选择程序</source>
        <translation>选择程序</translation>
    </message>
    <message>
        <source>更新程序</source>
        <translation>更新程序</translation>
    </message>
</context>
</TS>
